# Reads the tests that ctest lists as JSON (LISTING, from ctest
# --show-only=json-v1) and writes a line for each to OUT. With WHAT=names,
# its name. With WHAT=disabled, its name if ctest disables it, as
# gtest_discover_tests disables a GoogleTest DISABLED_ test. With
# WHAT=gtest, for each that runs a GoogleTest executable with a filter, as
# gtest_discover_tests registers them, "executable<TAB>filter". Read as
# JSON, a path with spaces stays whole. ctest_listing.sh runs it.
#   cmake -DLISTING=file -DOUT=file -DWHAT=names|disabled|gtest \
#     -P ctest_listing.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${LISTING}" listing)
string(JSON count LENGTH "${listing}" tests)
set(lines "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${listing}" tests ${i} name)
    if(WHAT STREQUAL "names")
      string(APPEND lines "${name}\n")
      continue()
    endif()
    if(WHAT STREQUAL "disabled")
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
          string(APPEND lines "${name}\n")
        endif()
      endforeach()
      continue()
    endif()
    string(JSON words ERROR_VARIABLE no_command
      LENGTH "${listing}" tests ${i} command)
    if(no_command OR words LESS 2)
      continue()
    endif()
    string(JSON executable GET "${listing}" tests ${i} command 0)
    math(EXPR last_word "${words} - 1")
    foreach(w RANGE 1 ${last_word})
      string(JSON word GET "${listing}" tests ${i} command ${w})
      if(word MATCHES "^--gtest_filter=(.*)$")
        string(APPEND lines "${executable}\t${CMAKE_MATCH_1}\n")
      endif()
    endforeach()
  endforeach()
endif()
if(NOT WHAT MATCHES "^(names|disabled|gtest)$")
  message(FATAL_ERROR "ctest listing: WHAT is '${WHAT}', not names, disabled or gtest")
endif()
file(WRITE "${OUT}" "${lines}")
