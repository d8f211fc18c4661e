# Reads the tests that ctest lists as JSON (ctest --show-only=json-v1) and
# writes, for each that runs a GoogleTest executable with a filter, as
# gtest_discover_tests registers them, a line "executable<TAB>filter" to
# OUT. Read as JSON, a path with spaces in it stays whole.
#   cmake -DLISTING=file -DOUT=file -P gtest_commands.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${LISTING}" listing)
string(JSON count LENGTH "${listing}" tests)
set(lines "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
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
