# Writes to OUT a line "kind name" for every preset in PRESETS (a
# CMakePresets.json), kind being configure, build, test or workflow.
#   cmake -DPRESETS=CMakePresets.json -DOUT=file -P presets.cmake
cmake_minimum_required(VERSION 3.25)
file(READ "${PRESETS}" presets)
set(lines "")
foreach(kind configure build test workflow)
  string(JSON count ERROR_VARIABLE none LENGTH "${presets}" ${kind}Presets)
  if(none OR count EQUAL 0)
    continue()
  endif()
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON name GET "${presets}" ${kind}Presets ${i} name)
    string(APPEND lines "${kind} ${name}\n")
  endforeach()
endforeach()
file(WRITE "${OUT}" "${lines}")
