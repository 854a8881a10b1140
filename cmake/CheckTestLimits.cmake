# Fails when a test of the build carries a time limit of its own (CTest's
# TIMEOUT property), which CTest keeps in place of the limit that
# scripts/run-tests.sh gives every test, stretched by the time scale: on a
# loaded machine such a test runs out of time while its own waits still grow.
#   cmake -DCTEST=<ctest> -DBUILD=<build dir> -P CheckTestLimits.cmake

if(NOT CTEST OR NOT BUILD)
  message(FATAL_ERROR "CTEST names ctest, BUILD the build directory")
endif()

execute_process(
  COMMAND ${CTEST} --show-only=json-v1
  WORKING_DIRECTORY ${BUILD}
  OUTPUT_VARIABLE json
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest --show-only failed (${result})")
endif()
string(JSON count LENGTH "${json}" tests)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest lists no tests in ${BUILD}")
endif()
# Reading every test's properties takes seconds; most builds have no limit
# to name.
if(NOT json MATCHES "\"TIMEOUT\"")
  return()
endif()

set(fixed "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON properties ERROR_VARIABLE none GET "${json}" tests ${i} properties)
  if(none)
    continue()
  endif()
  string(JSON names LENGTH "${properties}")
  if(names EQUAL 0)
    continue()
  endif()
  math(EXPR lastName "${names} - 1")
  foreach(j RANGE ${lastName})
    string(JSON property GET "${properties}" ${j} name)
    if(property STREQUAL "TIMEOUT")
      string(JSON name GET "${json}" tests ${i} name)
      list(APPEND fixed "${name}")
    endif()
  endforeach()
endforeach()
if(fixed)
  list(JOIN fixed "\n  " fixed)
  message(FATAL_ERROR "Tests with a time limit of their own, which the time scale does not stretch:\n  ${fixed}")
endif()
