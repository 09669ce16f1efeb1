# Removes what `cmake --install` put under a prefix, from that install's record
# (install_record.cmake): every file it installed, then the folders it made
# that are empty now. Nothing else is touched: a file someone added to one of
# those folders keeps the folder.
#
#   cmake -DRECORDS=BUILD/installs -DPREFIX=DIR -P cmake/uninstall.cmake
include(${CMAKE_CURRENT_LIST_DIR}/install_record.cmake)

if(NOT RECORDS OR NOT PREFIX)
  message(FATAL_ERROR "uninstall: give -DRECORDS=BUILD/installs and -DPREFIX=DIR")
endif()
lumora_install_record_folder("${RECORDS}" "${PREFIX}" record)
if(NOT EXISTS "${record}/manifest.txt")
  message(FATAL_ERROR "uninstall: this build installed nothing under ${record_root}")
endif()

file(STRINGS "${record}/manifest.txt" files)
set(removed 0)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()

# rmdir refuses a folder that is not empty, which is the check wanted here.
file(STRINGS "${record}/folders.txt" folders)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}")
    execute_process(COMMAND rmdir "${folder}" OUTPUT_QUIET ERROR_QUIET)
  endif()
endforeach()

file(REMOVE_RECURSE "${record}")
message(STATUS "Removed ${removed} files from ${record_root}")
