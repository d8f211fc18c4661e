# Writes to OUT the name of every test in ctest's JSON listing LISTING
# (ctest --show-only=json-v1), one a line.
#   cmake -DLISTING=file -DOUT=file -P ctest_names.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${LISTING}" listing)
string(JSON count LENGTH "${listing}" tests)
set(names "")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${listing}" tests ${i} name)
    string(APPEND names "${name}\n")
  endforeach()
endif()
file(WRITE "${OUT}" "${names}")
