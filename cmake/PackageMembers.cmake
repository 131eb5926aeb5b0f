# SPDX-License-Identifier: MIT
# Run by cpack after it built the Debian package (CPACK_POST_BUILD_SCRIPTS, cmake/Package.cmake).
# cpack gives the package's three members (debian-binary, control.tar.gz, data.tar.gz) the
# modes that the builder's umask gave their files, so that another umask made other bytes:
# the members are written again in the same order with ar's fixed owner, time and mode
# (rw-r--r--, root, time 0), whatever the umask and the user. CPACK_JOTTA_AR: the ar program.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(work "${package}.members")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  execute_process(COMMAND "${CPACK_JOTTA_AR}" t "${package}" OUTPUT_VARIABLE members RESULT_VARIABLE failed
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed)
    string(REPLACE "\n" ";" members "${members}")
    execute_process(COMMAND "${CPACK_JOTTA_AR}" x "${package}" WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed)
  endif()
  if(NOT failed)
    file(REMOVE "${package}")
    execute_process(COMMAND "${CPACK_JOTTA_AR}" rcD "${package}" ${members} WORKING_DIRECTORY "${work}" RESULT_VARIABLE failed)
  endif()
  file(REMOVE_RECURSE "${work}")
  if(failed)
    file(REMOVE "${package}")
    message(FATAL_ERROR "Could not write the members of ${package} again with ${CPACK_JOTTA_AR}: ${failed}")
  endif()
endforeach()
