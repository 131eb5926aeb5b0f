# SPDX-License-Identifier: MIT
# The Debian package of the host installation (cmake/Install.cmake):
#   cmake --build build --target package     leaves build/jotta_<version>-1_<arch>.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jotta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "terminal logbook of time-stamped one-line entries")
# The long description, in lines as dpkg shows them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Jotta appends short, time-stamped one-line entries to plain-text logs, from"
  "words on the command line (jotta meeting moved to Friday, or jl for short) or"
  "typed at its LOG: prompt; a word such as :work switches to another log."
  "jotta-view shows a log a screen at a time."
  ""
  "The programs were written for MS-DOS and run natively in Linux terminals,"
  "writing the same code page 437, CR LF logs. The DOS package, with its"
  "full-screen installer, is included for an installation onto a drive mapped"
  "from a host folder.")
# JOTTA_PACKAGE_MAINTAINER: cmake/Install.cmake (the Debian changelog names it too).
set(CPACK_PACKAGE_CONTACT ${JOTTA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${JOTTA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries' packages from the programs themselves (dpkg-shlibdeps): the C
# library and terminfo; the C++ runtime is linked in. cmake/PackageChecks.cmake makes cpack
# refuse to build a package without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageChecks.cmake.in ${CMAKE_BINARY_DIR}/PackageChecks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageChecks.cmake)
# The installation (cmake/Install.cmake) and the Debian changelog, component by component, so
# that cpack's installation under /usr writes manifests of its own and leaves the
# install_manifest.txt of cmake --install, which the uninstall reads, alone.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
# Printing goes to lp when JOTTA_PRN names no file.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cups-client)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
