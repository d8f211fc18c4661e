# Reads the tests that ctest lists as JSON (LISTING, from ctest
# --show-only=json-v1) and writes a line for each to OUT. With WHAT=names,
# its name. With WHAT=gtest, for each that runs a GoogleTest executable
# with a filter, as gtest_discover_tests registers them,
# "executable<TAB>filter". Read as JSON, a path with spaces stays whole.
#   cmake -DLISTING=file -DOUT=file -DWHAT=names|gtest -P ctest_listing.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${LISTING}" listing)
string(JSON count LENGTH "${listing}" tests)
set(lines "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    if(WHAT STREQUAL "names")
      string(JSON name GET "${listing}" tests ${i} name)
      string(APPEND lines "${name}\n")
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
file(WRITE "${OUT}" "${lines}")
