# SPDX-License-Identifier: MIT
# jotta_add_test(<target> ROOM <room> KIND <unit|e2e|reliability> SOURCES <file>...
#                [LIBS <library>...] [DEPENDS <target>...] [DEFINES <definition>...]
#                [PREFIX <test name prefix>] [LONG <test>...])
# One GoogleTest program: built with our warnings against the named libraries, its tests
# registered with ctest under PREFIX (the room and a dot by default) and labelled with both
# the room and the kind, so that `ctest -L installer` or `ctest -L e2e` selects them. Unit
# tests need no root, no terminal and no network, and carry the label standalone too: the
# tests that a package build runs (debian/rules). LONG names the program's tests (as GoogleTest
# names them, Suite.Name) that take many seconds, for waits that are the programs' own: ctest
# starts those first, even in a fresh build folder where it has measured no times yet, so
# that they run beside the many short ones instead of holding the run up at its end.
function(jotta_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 T "" "ROOM;KIND;PREFIX" "SOURCES;LIBS;DEPENDS;DEFINES;LONG")
  if(NOT T_ROOM OR NOT T_KIND OR NOT T_SOURCES)
    message(FATAL_ERROR "jotta_add_test(${name}) needs ROOM, KIND and SOURCES")
  endif()
  if(NOT DEFINED T_PREFIX)
    set(T_PREFIX "${T_ROOM}.")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} jotta_warnings GTest::gtest_main)
  if(T_DEFINES)
    target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${T_PREFIX}" TEST_LIST ${name}_TESTS)
  # The labels go on once the tests are known: ctest reads this after the discovered list.
  set(labels "${T_ROOM};${T_KIND}")
  if(T_KIND STREQUAL "unit")
    list(APPEND labels standalone)
  endif()
  set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
  set(long "")
  foreach(test IN LISTS T_LONG)
    string(APPEND long "  list(FIND ${name}_TESTS \"${T_PREFIX}${test}\" at)\n"
      "  if(NOT at EQUAL -1)\n"
      "    set_tests_properties(\"${T_PREFIX}${test}\" PROPERTIES COST 20)\n"
      "  endif()\n")
  endforeach()
  file(WRITE "${include}" "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
    "${long}"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include}")
endfunction()
