# SPDX-License-Identifier: MIT
# Run by cmake --install (cmake/Install.cmake), once before it copies a file (JOTTA_RECORD_STEP
# "folders") and once after the last (JOTTA_RECORD_STEP "files"): keeps a record of this
# installation for the uninstall (cmake/Uninstall.cmake) in JOTTA_RECORDS_DIR (installs/ in
# the build folder), one record for each destination (DESTDIR and prefix), so that every
# installation from the build folder can be undone, not only the last.
#
# A record holds DESTDIR as an absolute path (empty without one), the prefix, the folders that
# the installation made (those of JOTTA_INSTALL_FOLDERS, relative to the prefix, and every
# folder above them that did not exist yet) and the files and links it put in place, as CMake
# names them: absolute paths without DESTDIR. An installation into a destination recorded
# before adds to that record: what an earlier one made, and what still stands of it, stays.
if(CMAKE_INSTALL_COMPONENT)
  return()  # one part of the installation (cpack's, component by component): no record of its own
endif()

# DESTDIR and a relative prefix count from the working directory, as CMake takes them.
set(destdir "$ENV{DESTDIR}")
if(NOT destdir STREQUAL "")
  get_filename_component(destdir "${destdir}" ABSOLUTE)
endif()
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
string(MD5 key "${destdir}|${prefix}")
set(record "${JOTTA_RECORDS_DIR}/${key}.cmake")

set(JOTTA_RECORD_FOLDERS "")
set(JOTTA_RECORD_FILES "")
if(EXISTS "${record}")
  include("${record}")
endif()

if(JOTTA_RECORD_STEP STREQUAL "folders")
  set(made "")
  foreach(folder IN LISTS JOTTA_RECORD_FOLDERS)
    if(IS_DIRECTORY "${destdir}${folder}")
      list(APPEND made "${folder}")
    endif()
  endforeach()
  foreach(relative IN LISTS JOTTA_INSTALL_FOLDERS)
    set(folder "${prefix}/${relative}")
    # Up to the first folder that exists; the root always does, and a step that no longer
    # climbs ends the walk in any case.
    while(NOT EXISTS "${destdir}${folder}")
      list(APPEND made "${folder}")
      get_filename_component(parent "${folder}" DIRECTORY)
      if(parent STREQUAL folder OR parent STREQUAL "")
        break()
      endif()
      set(folder "${parent}")
    endwhile()
  endforeach()
  set(JOTTA_RECORD_FOLDERS "${made}")
elseif(JOTTA_RECORD_STEP STREQUAL "files")
  list(APPEND JOTTA_RECORD_FILES ${CMAKE_INSTALL_MANIFEST_FILES})
else()
  message(FATAL_ERROR "InstallRecord.cmake: no step '${JOTTA_RECORD_STEP}'")
endif()
list(REMOVE_DUPLICATES JOTTA_RECORD_FOLDERS)
list(SORT JOTTA_RECORD_FOLDERS)
list(REMOVE_DUPLICATES JOTTA_RECORD_FILES)
list(SORT JOTTA_RECORD_FILES)

file(MAKE_DIRECTORY "${JOTTA_RECORDS_DIR}")
file(WRITE "${record}.new"
  "set(JOTTA_RECORD_DESTDIR [==[${destdir}]==])\n"
  "set(JOTTA_RECORD_PREFIX [==[${prefix}]==])\n"
  "set(JOTTA_RECORD_FOLDERS [==[${JOTTA_RECORD_FOLDERS}]==])\n"
  "set(JOTTA_RECORD_FILES [==[${JOTTA_RECORD_FILES}]==])\n")
file(RENAME "${record}.new" "${record}")
