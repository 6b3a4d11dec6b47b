# Run after a test program is built (script mode): lists its tests and writes a CTest file that
# runs them a test suite (the part of a name before the dot) at a time, one process per suite.
# Most tests take milliseconds, and a sanitizer program's start and exit (relocating, mapping its
# shadow memory, the leak check) cost tens of milliseconds more each: a process per suite instead of
# per test takes about a tenth off the suite's processor time. A failing test is still named, in
# the output of its suite.
#
#   cmake -DPROGRAM=path -DEXCLUDED=filters -DOUTPUT=file -DENVIRONMENT=list -DWORKING_DIRECTORY=dir
#         -P GroupedTests.cmake
#
# EXCLUDED: gtest filters (":"-separated) of tests registered on their own; left out of the groups.
foreach(required PROGRAM OUTPUT WORKING_DIRECTORY)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "GroupedTests.cmake needs -D${required}=...")
  endif()
endforeach()

set(negative "")
if(EXCLUDED)
  set(negative "-${EXCLUDED}")
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests "--gtest_filter=*${negative}" OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its tests (${status}):\n${listing}\n${errors}")
endif()

# A suite's line is its name and a dot at the start of the line (a typed suite adds a comment);
# its tests' lines are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no tests")
endif()

set(content "# Written by cmake/GroupedTests.cmake from ${PROGRAM} --gtest_list_tests\n")
foreach(suite IN LISTS suites)
  string(APPEND content "add_test([==[${suite}.*]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*${negative}]==])\n"
                        "set_tests_properties([==[${suite}.*]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
  if(ENVIRONMENT)
    string(APPEND content " ENVIRONMENT [==[${ENVIRONMENT}]==]")
  endif()
  string(APPEND content ")\n")
endforeach()
file(WRITE "${OUTPUT}" "${content}")
