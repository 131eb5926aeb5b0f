# cmake --install: the logbook and the viewer in bin/ under names that clash with no common
# command (jotta, its short name jl, jotta-view), their man pages, the manual and the README,
# and the DOS package (the distribution disk as dist/ holds it) for a DOS installation with
# INSTALL.EXE. Installed programs carry no symbols; the build folder keeps them.
#
# Every file is staged under stage/ in the build folder first: stripped copies of the
# programs and the links, so that cmake --install and cpack copy the same finished files.

# The documentation folder is named after the package, not after the CMake project.
set(CMAKE_INSTALL_DOCDIR share/doc/jotta CACHE PATH "Documentation (DOCDIR)")
include(GNUInstallDirs)

option(JOTTA_STRIP "Install the programs without their symbols" ON)
if(JOTTA_STRIP AND NOT CMAKE_STRIP)
  message(FATAL_ERROR "JOTTA_STRIP is on, but there is no strip program: set CMAKE_STRIP, or JOTTA_STRIP=OFF")
endif()
# Programs for another system, started from their own folder: a folder of the package's own
# under the library folder, as for any program that the user does not start from PATH.
set(JOTTA_INSTALL_DOSDIR ${CMAKE_INSTALL_LIBDIR}/jotta/dos CACHE PATH
  "Where the DOS package goes (INSTALL.EXE and what it installs)")

set(JOTTA_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(JOTTA_STAGED_FILES "")

# Puts the program of a target into stage/ as the file `name`, stripped when JOTTA_STRIP is on.
function(jotta_stage_program target name)
  set(staged ${JOTTA_STAGE_DIR}/${name})
  get_filename_component(folder ${staged} DIRECTORY)
  if(JOTTA_STRIP)
    set(copy ${CMAKE_STRIP} --strip-all -o ${staged} $<TARGET_FILE:${target}>)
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

jotta_stage_program(jotta bin/jotta)
jotta_stage_program(jotta_view bin/jotta-view)
jotta_stage_program(jotta_install dos/INSTALL.EXE)
jotta_stage_program(jotta dos/JOTTA.EXE)
jotta_stage_program(jotta_view dos/VIEW.EXE)
jotta_stage_program(jotta_command dos/DOS/COMMAND.COM)
add_custom_target(jotta_stage ALL DEPENDS ${JOTTA_STAGED_FILES})

# The short names are links, made once here; installing copies a link as a link.
file(MAKE_DIRECTORY ${JOTTA_STAGE_DIR}/bin ${JOTTA_STAGE_DIR}/man)
file(CREATE_LINK jotta ${JOTTA_STAGE_DIR}/bin/jl SYMBOLIC)
file(CREATE_LINK jotta.1 ${JOTTA_STAGE_DIR}/man/jl.1 SYMBOLIC)

install(PROGRAMS ${JOTTA_STAGE_DIR}/bin/jotta ${JOTTA_STAGE_DIR}/bin/jl ${JOTTA_STAGE_DIR}/bin/jotta-view
  DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/jotta.1 ${JOTTA_STAGE_DIR}/man/jl.1
  ${PROJECT_SOURCE_DIR}/docs/jotta-view.1
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/JOTTA.DOC
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(PROGRAMS ${JOTTA_STAGE_DIR}/dos/INSTALL.EXE ${JOTTA_STAGE_DIR}/dos/JOTTA.EXE
  ${JOTTA_STAGE_DIR}/dos/VIEW.EXE
  DESTINATION ${JOTTA_INSTALL_DOSDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/JOTTA.DOC DESTINATION ${JOTTA_INSTALL_DOSDIR})
install(PROGRAMS ${JOTTA_STAGE_DIR}/dos/DOS/COMMAND.COM DESTINATION ${JOTTA_INSTALL_DOSDIR}/DOS)
