# Run by `cmake --install` (through install(CODE) in the top CMakeLists.txt):
# keeps, for each prefix installed into, the list of files put there and of the
# folders the install made, so that uninstall.cmake can take exactly those back.
#
# The record of a prefix is RECORDS/<SHA1 of DESTDIR + prefix>/ with
#   prefix.txt   the folder installed into
#   manifest.txt every file installed, one absolute path a line
#   folders.txt  the folders that did not exist before the install, deepest first
# One record per prefix, so an install into a scratch prefix (the tests do it)
# leaves the record of the real install alone.

cmake_policy(VERSION 3.25)

# The record folder of the prefix installed into (DESTDIR included).
function(lumora_install_record_folder records prefix out)
  cmake_path(ABSOLUTE_PATH prefix NORMALIZE OUTPUT_VARIABLE root)
  string(REGEX REPLACE "(.)/$" "\\1" root "$ENV{DESTDIR}${root}")
  string(SHA1 key "${root}")
  set(${out} "${records}/${key}" PARENT_SCOPE)
  set(${out}_root "${root}" PARENT_SCOPE)
endfunction()

# The folder and each of its parents up to /, nearest first.
function(lumora_folder_chain folder out)
  set(chain)
  while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
    list(APPEND chain "${folder}")
    cmake_path(GET folder PARENT_PATH folder)
  endwhile()
  set(${out} "${chain}" PARENT_SCOPE)
endfunction()

# Before any file is installed: which of the destination folders of this
# build's install rules (and their parents) exist already. The destinations are
# read from the generated install scripts, so a new install() rule anywhere
# needs no change here.
function(lumora_install_begin build_dir)
  lumora_install_record_folder("" "${CMAKE_INSTALL_PREFIX}" record)
  file(GLOB_RECURSE scripts "${build_dir}/cmake_install.cmake")
  set(checked)
  set(absent)
  foreach(script IN LISTS scripts)
    file(STRINGS "${script}" lines REGEX "DESTINATION \"\\\${CMAKE_INSTALL_PREFIX}")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "DESTINATION \"\\\${CMAKE_INSTALL_PREFIX}([^\"]*)\"")
        continue()
      endif()
      lumora_folder_chain("${record_root}${CMAKE_MATCH_1}" chain)
      foreach(folder IN LISTS chain)
        if(NOT folder IN_LIST checked)
          list(APPEND checked "${folder}")
          if(NOT IS_DIRECTORY "${folder}")
            list(APPEND absent "${folder}")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set_property(GLOBAL PROPERTY lumora_install_checked "${checked}")
  set_property(GLOBAL PROPERTY lumora_install_absent "${absent}")
endfunction()

# After every file is installed: the record of this prefix. A folder below a
# checked one that the install made was made by it too; one below a folder that
# existed is taken to have existed (never removed).
function(lumora_install_end records)
  lumora_install_record_folder("${records}" "${CMAKE_INSTALL_PREFIX}" record)
  # CPack installs into a staging folder of its own to build the package: no
  # one uninstalls that.
  if(record_root MATCHES "/_CPack_Packages/")
    return()
  endif()
  get_property(checked GLOBAL PROPERTY lumora_install_checked)
  get_property(absent GLOBAL PROPERTY lumora_install_absent)
  # The manifest names the files without DESTDIR; the record names them where they are.
  set(files)
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND files "$ENV{DESTDIR}${file}")
  endforeach()
  set(made)
  foreach(file IN LISTS files)
    cmake_path(GET file PARENT_PATH parent)
    lumora_folder_chain("${parent}" chain)
    list(REVERSE chain)
    set(made_above FALSE)
    foreach(folder IN LISTS chain)
      if(folder IN_LIST checked)
        set(made_above FALSE)
        if(folder IN_LIST absent)
          set(made_above TRUE)
        endif()
      endif()
      if(made_above AND NOT folder IN_LIST made)
        list(APPEND made "${folder}")
      endif()
    endforeach()
  endforeach()
  # Deepest first, so that a folder is emptied before its parent is tried.
  list(SORT made ORDER DESCENDING)
  file(MAKE_DIRECTORY "${record}")
  string(REPLACE ";" "\n" manifest "${files}")
  string(REPLACE ";" "\n" folders "${made}")
  file(WRITE "${record}/prefix.txt" "${record_root}\n")
  file(WRITE "${record}/manifest.txt" "${manifest}\n")
  file(WRITE "${record}/folders.txt" "${folders}\n")
endfunction()
