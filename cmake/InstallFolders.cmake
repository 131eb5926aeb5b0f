# SPDX-License-Identifier: MIT
# Run by cmake --install before it copies a file (cmake/Install.cmake): writes the folders
# that the installation is going to make to the list JOTTA_FOLDERS_FILE names
# (install_folders.txt in the build folder), for the uninstall (cmake/Uninstall.cmake).
# JOTTA_INSTALL_FOLDERS holds the folders that receive files, relative to the prefix.
# Folders that an earlier installation into the same prefix made, and that still stand,
# stay in the list.
if(CMAKE_INSTALL_COMPONENT)
  return()  # one part of the installation (cpack's, component by component): no list of its own
endif()
set(list_file "${JOTTA_FOLDERS_FILE}")
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made "")
if(EXISTS "${list_file}")
  file(STRINGS "${list_file}" earlier)
  foreach(folder IN LISTS earlier)
    string(FIND "${folder}/" "${prefix}/" at)
    if(IS_DIRECTORY "${folder}" AND at EQUAL 0)
      list(APPEND made "${folder}")
    endif()
  endforeach()
endif()
foreach(relative IN LISTS JOTTA_INSTALL_FOLDERS)
  set(folder "${prefix}/${relative}")
  while(NOT EXISTS "${folder}")
    list(APPEND made "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(SORT made)
string(REPLACE ";" "\n" content "${made}")
file(WRITE "${list_file}" "${content}\n")
