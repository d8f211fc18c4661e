# Fails when a test that should run did not: a test that ctest's JSON
# listing (LISTING, from ctest --show-only=json-v1) marks DISABLED, as
# gtest_discover_tests marks a GoogleTest DISABLED_ test, or a GoogleTest
# test whose JSON report (RESULTS, the folder that GTEST_OUTPUT=json:
# named) says it did not complete, as when it skipped. Fails too when the
# reports hold no test, since then nothing was checked.
#   cmake -DLISTING=file -DRESULTS=folder -P all_ran.cmake
cmake_minimum_required(VERSION 3.25)

set(not_run "")
file(READ "${LISTING}" listing)
string(JSON tests LENGTH "${listing}" tests)
if(tests GREATER 0)
  math(EXPR last "${tests} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${listing}" tests ${i} name)
    string(JSON properties ERROR_VARIABLE none
      LENGTH "${listing}" tests ${i} properties)
    if(none OR properties EQUAL 0)
      continue()
    endif()
    math(EXPR last_property "${properties} - 1")
    foreach(p RANGE ${last_property})
      string(JSON property GET "${listing}" tests ${i} properties ${p} name)
      string(JSON value GET "${listing}" tests ${i} properties ${p} value)
      if(property STREQUAL "DISABLED" AND value)
        list(APPEND not_run "${name} (disabled)")
      endif()
    endforeach()
  endforeach()
endif()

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
