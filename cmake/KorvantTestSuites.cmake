# korvant_discover_suites(<target> LABELS <labels> COST <cost per case>
#                         [WORKING_DIRECTORY <dir>] [ONE_PER_CASE <suite>...])
# After each build of the target, lists its tests and gives CTest one test
# per test suite, run as one process of the program (--gtest_filter=Suite.*),
# instead of one per case: most of a sanitized test process's time is its
# start and its leak check at exit, not the test. Google Test still reports
# every case in the output. The suites named in ONE_PER_CASE depend on the
# state of a fresh process; each of their cases gets its own process, named
# Suite.Case as before.
set(KORVANT_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/KorvantTestSuitesAdd.cmake)

function(korvant_discover_suites target)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY;COST" "LABELS;ONE_PER_CASE" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(include_file "${base}_suites_include.cmake")
  set(tests_file "${base}_suites.cmake")
  string(REPLACE ";" "," labels "${ARG_LABELS}")
  string(REPLACE ";" "," one_per_case "${ARG_ONE_PER_CASE}")
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${tests_file}
    COMMAND ${CMAKE_COMMAND}
      -D TEST_TARGET=${target}
      -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
      -D TEST_WORKING_DIR=${ARG_WORKING_DIRECTORY}
      -D TEST_LABELS=${labels}
      -D TEST_COST=${ARG_COST}
      -D TEST_ONE_PER_CASE=${one_per_case}
      -D CTEST_FILE=${tests_file}
      -P ${KORVANT_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${tests_file}\")\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
