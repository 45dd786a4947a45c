# Script run after a test program is linked, when each test suite runs in a
# process of its own (KESTROVAN_TEST_PROCESS=suite): lists the program's
# suites and writes one CTest test per suite to OUTPUT, named
# "<program>:<suite>", labelled with the program's name and, for a suite whose
# name ends in "Threaded" (or a parameterised one of such a suite),
# "threaded" too.
# Variables: TEST_EXECUTABLE, TEST_PROGRAM, WORKING_DIRECTORY, OUTPUT.
execute_process(COMMAND ${CMAKE_COMMAND} -E env KESTROVAN_TEST=1 ${TEST_EXECUTABLE} --gtest_list_tests
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result
                TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} could not list its tests (${result}):\n${errors}")
endif()
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column: "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
  if(NOT line MATCHES "^([^ #][^ ]*)\\.")
    continue()
  endif()
  set(suite "${CMAKE_MATCH_1}")
  set(name "${TEST_PROGRAM}:${suite}")
  set(labels "${TEST_PROGRAM}")
  if(suite MATCHES "Threaded$" OR suite MATCHES "Threaded/")
    string(APPEND labels ";threaded")
  endif()
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " ENVIRONMENT KESTROVAN_TEST=1 LABELS [==[${labels}]==])\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
