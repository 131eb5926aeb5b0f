# SPDX-License-Identifier: MIT
# The quick Debian package of the host installation (cmake/Install.cmake), made by cpack:
#   cmake --build build --target package     leaves build/jotta_<version>_<arch>.deb
# Its name, version, fields and changes are those of the source package in debian/ (which
# dpkg-buildpackage builds the Debian way): read from debian/changelog and debian/control here.

# The version of debian/changelog's newest entry, whose upstream part must be the project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog JOTTA_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT JOTTA_CHANGELOG_TOP MATCHES "^jotta \\(([^)-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog does not begin with an entry 'jotta (VERSION-REVISION) ...': ${JOTTA_CHANGELOG_TOP}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "debian/changelog's newest entry is for ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
    "add an entry for ${PROJECT_VERSION} (dch -v ${PROJECT_VERSION}-1)")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

# jotta_control_field(<variable> <field>): the field of debian/control (the first stanza that
# has it), its continuation lines as the package shows them (a line "." is an empty line).
file(READ ${PROJECT_SOURCE_DIR}/debian/control JOTTA_CONTROL)
function(jotta_control_field variable field)
  if(NOT JOTTA_CONTROL MATCHES "(^|\n)${field}:[ \t]*([^\n]*)((\n[ \t][^\n]*)*)")
    message(FATAL_ERROR "debian/control has no ${field} field")
  endif()
  set(value "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\n[ \t]" "\n" more "${CMAKE_MATCH_3}")
  string(REGEX REPLACE "\n\\.(\n|$)" "\n\\1" more "${more}")
  string(REGEX REPLACE "\n\\.(\n|$)" "\n\\1" more "${more}")
  set(${variable} "${value}${more}" PARENT_SCOPE)
endfunction()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jotta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
jotta_control_field(JOTTA_DESCRIPTION Description)
string(FIND "${JOTTA_DESCRIPTION}" "\n" JOTTA_SUMMARY_END)
string(SUBSTRING "${JOTTA_DESCRIPTION}" 0 ${JOTTA_SUMMARY_END} CPACK_PACKAGE_DESCRIPTION_SUMMARY)
math(EXPR JOTTA_SUMMARY_END "${JOTTA_SUMMARY_END} + 1")
string(SUBSTRING "${JOTTA_DESCRIPTION}" ${JOTTA_SUMMARY_END} -1 CPACK_PACKAGE_DESCRIPTION)
jotta_control_field(JOTTA_CONTROL_MAINTAINER Maintainer)
set(JOTTA_PACKAGE_MAINTAINER "${JOTTA_CONTROL_MAINTAINER}" CACHE STRING "The quick Debian package's Maintainer field")
set(CPACK_PACKAGE_CONTACT ${JOTTA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${JOTTA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
jotta_control_field(CPACK_DEBIAN_PACKAGE_SECTION Section)
jotta_control_field(CPACK_DEBIAN_PACKAGE_PRIORITY Priority)
jotta_control_field(CPACK_DEBIAN_PACKAGE_SUGGESTS Suggests)
# The shared libraries' packages from the programs themselves (dpkg-shlibdeps): the C
# library and terminfo (and the C++ runtime's, where it is not linked in).
# cmake/PackageChecks.cmake makes cpack refuse to build a package without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageChecks.cmake.in ${CMAKE_BINARY_DIR}/PackageChecks.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/PackageChecks.cmake)
# The installation (cmake/Install.cmake) and the Debian changelog, component by component, so
# that cpack's installation under /usr keeps no record of its own for the uninstall.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")
# The same bytes under any umask: the control files' modes fixed, and those of the package's
# members (cmake/PackageMembers.cmake).
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_JOTTA_AR ${CMAKE_AR})
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageMembers.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
