# Fails when a test that should run did not: a test that ctest disables
# (DISABLED, a ;-separated list of names), or a GoogleTest test whose JSON
# report (RESULTS, the folder that GTEST_OUTPUT=json: named) says it did
# not complete, as when it skipped. Fails too when the reports hold no
# test, since then nothing was checked. all_tests_ran.sh runs it.
#   cmake -DDISABLED=a;b -DRESULTS=folder -P all_ran.cmake
cmake_minimum_required(VERSION 3.25)

set(not_run "")
foreach(name IN LISTS DISABLED)
  list(APPEND not_run "${name} (disabled)")
endforeach()

set(ran 0)
file(GLOB reports "${RESULTS}/*.json")
foreach(report IN LISTS reports)
  file(READ "${report}" results)
  string(JSON suites LENGTH "${results}" testsuites)
  if(suites EQUAL 0)
    continue()
  endif()
  math(EXPR last_suite "${suites} - 1")
  foreach(s RANGE ${last_suite})
    string(JSON suite GET "${results}" testsuites ${s} name)
    string(JSON cases LENGTH "${results}" testsuites ${s} testsuite)
    if(cases EQUAL 0)
      continue()
    endif()
    math(EXPR last_case "${cases} - 1")
    foreach(c RANGE ${last_case})
      string(JSON name GET "${results}" testsuites ${s} testsuite ${c} name)
      # A listing (--gtest_list_tests, as test discovery runs) reports
      # tests without a result.
      string(JSON result ERROR_VARIABLE listed
        GET "${results}" testsuites ${s} testsuite ${c} result)
      if(listed)
        continue()
      endif()
      math(EXPR ran "${ran} + 1")
      if(NOT result STREQUAL "COMPLETED")
        string(TOLOWER "${result}" result)
        list(APPEND not_run "${suite}.${name} (${result})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(not_run)
  list(JOIN not_run ", " not_run)
  message(FATAL_ERROR "all ran: tests that should run did not: ${not_run}")
endif()
if(ran EQUAL 0)
  message(FATAL_ERROR "all ran: ${RESULTS} holds no GoogleTest report of a test")
endif()
message(STATUS "all ran: all ${ran} GoogleTest tests reported ran to completion, and ctest disables none")
