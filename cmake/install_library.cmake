# The C++ library, installed: the public headers (include/lumora/), the
# headers they include (include/lumora/detail/), the engine and BMI libraries
# as static position-independent archives (NAME_pic copies, installed as
# liblumora_PART.a), a CMake package (find_package(lumora CONFIG):
# lumora::engine, lumora::bmi) and a pkg-config file (lumora.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# In dependency order: each archive needs those after it.
set(lumora_installed_parts bmi engine varnox cohesive text)
set(lumora_installed_archives)
foreach(part IN LISTS lumora_installed_parts)
  list(APPEND lumora_installed_archives lumora_${part}_pic)
  install(FILES $<TARGET_FILE:lumora_${part}_pic> DESTINATION ${CMAKE_INSTALL_LIBDIR}
          RENAME liblumora_${part}.a)
endforeach()
# The copies are left out of a plain build otherwise (only the Python module uses them).
add_custom_target(lumora_installed_libraries ALL DEPENDS ${lumora_installed_archives})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/lumora/ ${PROJECT_BINARY_DIR}/include/lumora/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumora FILES_MATCHING PATTERN "*.h")
foreach(folder text cohesive varnox-core engine bmi)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/${folder}/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lumora/detail/${folder}
          FILES_MATCHING PATTERN "*.h")
endforeach()

set(lumora_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/lumora)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/lumoraConfig.cmake.in
               ${PROJECT_BINARY_DIR}/package/lumoraConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/lumoraConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/lumoraConfig.cmake
              ${PROJECT_BINARY_DIR}/package/lumoraConfigVersion.cmake
        DESTINATION ${lumora_cmake_dir})
configure_file(${CMAKE_CURRENT_LIST_DIR}/package/lumora.pc.in
               ${PROJECT_BINARY_DIR}/package/lumora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/lumora.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
