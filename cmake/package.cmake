# A Debian package of everything `cmake --install` installs, made by CPack
# under /usr: `make package` writes lumora_VERSION_amd64.deb in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Lumora developers")
set(CPACK_PACKAGE_CONTACT "The Lumora developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "erosion, deposition and consolidation of mud at one point of the sea bed")
set(CPACK_PACKAGE_DESCRIPTION
    "The lumora program, lumora-plot and lumora-fit, their manual pages and bash completion, and the model as a C++ library.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The Depends line from the shared libraries the programs link (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
include(CPack)
