# Run after a test program is built (see KorvantTestSuites.cmake): writes
# CTEST_FILE with one CTest test per Google Test suite of TEST_EXECUTABLE.
# TEST_ONE_PER_CASE names suites ("Suite") whose every case, and cases
# ("Suite.Case") that each, get a process of their own.
cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${TEST_WORKING_DIR}
  TIMEOUT 60
  OUTPUT_VARIABLE output
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${output}")
endif()

string(REPLACE "," ";" alone "${TEST_ONE_PER_CASE}")
set(unmatched ${alone})
string(REPLACE "," ";" labels "${TEST_LABELS}")
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")

set(script "")
set(suite "")

# add_entry(<name> <filter> <cases> <disabled>)
function(add_entry name filter cases disabled)
  math(EXPR cost "${cases} * ${TEST_COST}")
  # When every case that ran skipped, the test main says so by its exit
  # code; a skipped case among passing ones leaves the suite passed.
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " LABELS [==[${labels}]==] COST ${cost} SKIP_RETURN_CODE 77)\n")
  if(disabled)
    string(APPEND script "set_tests_properties([==[${name}]==] PROPERTIES DISABLED TRUE)\n")
  endif()
  set(script "${script}" PARENT_SCOPE)
endfunction()

# The suite's entry for its cases that share a process.
function(flush_suite)
  if(NOT suite OR suite IN_LIST alone)
    return()
  endif()
  math(EXPR shared "${cases} - ${alone_cases}")
  if(shared EQUAL 0)
    return()
  endif()
  set(filter "${suite}.*")
  if(excluded)
    string(REPLACE ";" ":" excluded "${excluded}")
    string(APPEND filter "-${excluded}")
  endif()
  set(disabled FALSE)
  if(enabled_cases EQUAL 0 OR suite MATCHES "^(.*/)?DISABLED_")
    set(disabled TRUE)
  endif()
  add_entry("${suite}" "${filter}" ${shared} ${disabled})
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  # A comment follows parameterised and typed names.
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^  (.*)")
    set(case "${CMAKE_MATCH_1}")
    math(EXPR cases "${cases} + 1")
    set(disabled FALSE)
    if(case MATCHES "^DISABLED_" OR suite MATCHES "^(.*/)?DISABLED_")
      set(disabled TRUE)
    else()
      math(EXPR enabled_cases "${enabled_cases} + 1")
    endif()
    if(suite IN_LIST alone OR "${suite}.${case}" IN_LIST alone)
      add_entry("${suite}.${case}" "${suite}.${case}" 1 ${disabled})
      math(EXPR alone_cases "${alone_cases} + 1")
      if(NOT suite IN_LIST alone)
        list(APPEND excluded "${suite}.${case}")
      endif()
      list(REMOVE_ITEM unmatched "${suite}" "${suite}.${case}")
    endif()
  else()
    flush_suite()
    string(REGEX REPLACE "\\.$" "" suite "${line}")
    set(cases 0)
    set(enabled_cases 0)
    set(alone_cases 0)
    set(excluded "")
  endif()
endforeach()
flush_suite()
if(unmatched)
  message(FATAL_ERROR "${TEST_TARGET} has no test suite or case named ${unmatched}")
endif()
file(WRITE ${CTEST_FILE} "${script}")
