# SPDX-License-Identifier: MIT
# cmake --install: the logbook and the viewer in bin/ under names that clash with no common
# command (jotta, its short name jl, jotta-view), their man pages and bash completion, the
# manual, the README, the licence and the changes, and the DOS package (the distribution disk
# as dist/ holds it) for a DOS installation with INSTALL.EXE; its JOTTA.EXE and VIEW.EXE are
# links to jotta and jotta-view (each program tells its face from the name it is started by).
# Installed programs carry no symbols unless JOTTA_STRIP is off; the build folder keeps them.
# The target uninstall removes what each installation put in place.
#
# Every file is staged under stage/ in the build folder first: stripped copies of the
# programs, the man pages and the documents compressed, and the links, so that cmake --install
# and cpack copy the same finished files. Every file and folder is installed with a mode of
# its own (never one the umask gives), so that any user's build installs the same.

# The documentation folder is named after the package, not after the CMake project.
set(CMAKE_INSTALL_DOCDIR share/doc/jotta CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)

# Off where a packager strips the programs: by default for the build type None, with which
# dh (and other distributions' packaging) configures a build whose flags it gives itself, and
# in debian/rules, so that dh_strip strips them and keeps their symbols for jotta-dbgsym.
if(CMAKE_BUILD_TYPE STREQUAL "None")
  option(JOTTA_STRIP "Install the programs without their symbols" OFF)
else()
  option(JOTTA_STRIP "Install the programs without their symbols" ON)
endif()
if(JOTTA_STRIP AND NOT CMAKE_STRIP)
  message(FATAL_ERROR "JOTTA_STRIP is on, but there is no strip program: set CMAKE_STRIP, or JOTTA_STRIP=OFF")
endif()
# Programs for another system, started from their own folder: a folder of the package's own
# under lib/, as for any program that the user does not start from PATH. Not under the
# library folder of a multiarch system (lib/x86_64-linux-gnu, which dh passes as LIBDIR):
# these are no libraries, and the man page and the README name lib/jotta/dos.
set(JOTTA_INSTALL_DOSDIR lib/jotta/dos CACHE PATH
  "Where the DOS package goes (INSTALL.EXE and what it installs)")
# Folders that an installation makes are rwxr-xr-x whatever the umask (files get their modes
# from install(FILES) and install(PROGRAMS)).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(JOTTA_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(JOTTA_STAGED_FILES "")

# Puts the program of a target into stage/ as the file `name`, stripped when JOTTA_STRIP is on.
function(jotta_stage_program target name)
  set(staged ${JOTTA_STAGE_DIR}/${name})
  get_filename_component(folder ${staged} DIRECTORY)
  if(JOTTA_STRIP)
    set(copy ${CMAKE_STRIP} --strip-all --remove-section=.comment --remove-section=.note
      -o ${staged} $<TARGET_FILE:${target}>)
  else()
    set(copy ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${staged})
  endif()
  add_custom_command(OUTPUT ${staged}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${copy}
    DEPENDS ${target}
    COMMENT "Staging ${name}" VERBATIM)
  set(JOTTA_STAGED_FILES ${JOTTA_STAGED_FILES} ${staged} PARENT_SCOPE)
endfunction()

# Puts a compressed copy of `source` into stage/ as `name`.gz (gzip -9n: the most compression,
# no name and no time in it, so that every build makes the same bytes).
find_program(JOTTA_GZIP gzip REQUIRED)
function(jotta_stage_compressed source name)
  set(staged ${JOTTA_STAGE_DIR}/${name})
  get_filename_component(folder ${staged} DIRECTORY)
  add_custom_command(OUTPUT ${staged}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${staged}
    COMMAND ${JOTTA_GZIP} -9nf ${staged}
    DEPENDS ${source}
    COMMENT "Compressing ${name}" VERBATIM)
  set(JOTTA_STAGED_FILES ${JOTTA_STAGED_FILES} ${staged}.gz PARENT_SCOPE)
endfunction()

jotta_stage_program(jotta bin/jotta)
jotta_stage_program(jotta_view bin/jotta-view)
jotta_stage_program(jotta_install dos/INSTALL.EXE)
jotta_stage_program(jotta_command dos/DOS/COMMAND.COM)
jotta_stage_compressed(${PROJECT_SOURCE_DIR}/docs/jotta.1 man/jotta.1)
jotta_stage_compressed(${PROJECT_SOURCE_DIR}/docs/jotta-view.1 man/jotta-view.1)
jotta_stage_compressed(${PROJECT_SOURCE_DIR}/CHANGELOG.md doc/changelog)
jotta_stage_compressed(${PROJECT_SOURCE_DIR}/README.md doc/README.md)
jotta_stage_compressed(${PROJECT_SOURCE_DIR}/docs/JOTTA.DOC doc/JOTTA.DOC)
# The Debian package's own changes, for cpack's package (dh installs them itself).
jotta_stage_compressed(${PROJECT_SOURCE_DIR}/debian/changelog debian/changelog.Debian)
add_custom_target(jotta_stage ALL DEPENDS ${JOTTA_STAGED_FILES})

# The short names are links, made once here; installing copies a link as a link.
file(MAKE_DIRECTORY ${JOTTA_STAGE_DIR}/bin ${JOTTA_STAGE_DIR}/man ${JOTTA_STAGE_DIR}/completions
  ${JOTTA_STAGE_DIR}/dos)
file(CREATE_LINK jotta ${JOTTA_STAGE_DIR}/bin/jl SYMBOLIC)
file(CREATE_LINK jotta.1.gz ${JOTTA_STAGE_DIR}/man/jl.1.gz SYMBOLIC)
file(CREATE_LINK jotta ${JOTTA_STAGE_DIR}/completions/jl SYMBOLIC)
file(CREATE_LINK jotta ${JOTTA_STAGE_DIR}/completions/jotta-view SYMBOLIC)
configure_file(${PROJECT_SOURCE_DIR}/docs/jotta.bash-completion ${JOTTA_STAGE_DIR}/completions/jotta COPYONLY)
# The DOS package's JOTTA.EXE and VIEW.EXE are the host programs: links from the DOS folder to
# bin/, relative where both folders lie under the prefix (so that DESTDIR and a moved prefix
# keep them), else to bin/'s full path.
if(IS_ABSOLUTE "${JOTTA_INSTALL_DOSDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(JOTTA_DOS_TO_BIN ${CMAKE_INSTALL_FULL_BINDIR})
else()
  file(RELATIVE_PATH JOTTA_DOS_TO_BIN /prefix/${JOTTA_INSTALL_DOSDIR} /prefix/${CMAKE_INSTALL_BINDIR})
endif()
file(CREATE_LINK ${JOTTA_DOS_TO_BIN}/jotta ${JOTTA_STAGE_DIR}/dos/JOTTA.EXE SYMBOLIC)
file(CREATE_LINK ${JOTTA_DOS_TO_BIN}/jotta-view ${JOTTA_STAGE_DIR}/dos/VIEW.EXE SYMBOLIC)

# Where bash-completion looks for a command's completion: share/bash-completion/completions
# beside the command's bin/ (and in ~/.local/share for ~/.local/bin).
set(JOTTA_INSTALL_COMPLETIONDIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
set(JOTTA_INSTALL_FOLDERS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1 ${JOTTA_INSTALL_COMPLETIONDIR}
  ${CMAKE_INSTALL_DOCDIR} ${JOTTA_INSTALL_DOSDIR}/DOS)

# The record of each installation, for the uninstall (cmake/InstallRecord.cmake): the folders
# it is about to make, before the first file; its files, after the last.
set(JOTTA_RECORDS_DIR ${CMAKE_BINARY_DIR}/installs)
install(CODE "set(JOTTA_INSTALL_FOLDERS \"${JOTTA_INSTALL_FOLDERS}\")
  set(JOTTA_RECORDS_DIR \"${JOTTA_RECORDS_DIR}\")
  set(JOTTA_RECORD_STEP folders)
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallRecord.cmake\")")

install(PROGRAMS ${JOTTA_STAGE_DIR}/bin/jotta ${JOTTA_STAGE_DIR}/bin/jl ${JOTTA_STAGE_DIR}/bin/jotta-view
  DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${JOTTA_STAGE_DIR}/man/jotta.1.gz ${JOTTA_STAGE_DIR}/man/jl.1.gz
  ${JOTTA_STAGE_DIR}/man/jotta-view.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${JOTTA_STAGE_DIR}/completions/jotta ${JOTTA_STAGE_DIR}/completions/jl
  ${JOTTA_STAGE_DIR}/completions/jotta-view
  DESTINATION ${JOTTA_INSTALL_COMPLETIONDIR})
install(FILES ${JOTTA_STAGE_DIR}/doc/README.md.gz ${JOTTA_STAGE_DIR}/doc/JOTTA.DOC.gz
  ${JOTTA_STAGE_DIR}/doc/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The licence, in the form Debian reads (as every installation must carry it).
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${JOTTA_STAGE_DIR}/debian/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/debian/jotta.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME jotta COMPONENT debian EXCLUDE_FROM_ALL)
install(PROGRAMS ${JOTTA_STAGE_DIR}/dos/INSTALL.EXE ${JOTTA_STAGE_DIR}/dos/JOTTA.EXE
  ${JOTTA_STAGE_DIR}/dos/VIEW.EXE
  DESTINATION ${JOTTA_INSTALL_DOSDIR})
# The DOS package's manual as DOS reads it (uncompressed).
install(FILES ${PROJECT_SOURCE_DIR}/docs/JOTTA.DOC DESTINATION ${JOTTA_INSTALL_DOSDIR})
install(PROGRAMS ${JOTTA_STAGE_DIR}/dos/DOS/COMMAND.COM DESTINATION ${JOTTA_INSTALL_DOSDIR}/DOS)

# Last of all (after the rules of every folder: CMP0082), the files of this installation.
install(CODE "set(JOTTA_RECORDS_DIR \"${JOTTA_RECORDS_DIR}\")
  set(JOTTA_RECORD_STEP files)
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallRecord.cmake\")")

# cmake --build build --target uninstall: undoes every installation from this build folder
# into the DESTDIR given (none without one), files first, then the folders each made where
# they are empty (cmake/Uninstall.cmake).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DJOTTA_RECORDS_DIR=${JOTTA_RECORDS_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  COMMENT "Uninstalling what cmake --install put in place" VERBATIM)
