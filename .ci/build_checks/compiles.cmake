# Reads a build's compile commands as JSON and checks each compile of the
# project's own sources: those under SOURCE in one of FOLDERS (a ;-separated
# list of its subfolders), but for those in EXCEPT (paths from SOURCE).
#  - With FLAGS (a ;-separated list), each must carry every one of them as
#    a word of its own; with ABSENT, none of those.
#  - With OPTIMISATION "optimised", the last -O flag of each must optimise
#    (-O2, -O3, -Os or -Ofast); with "unoptimised", none may.
# Fails, quoting the first compile that does not fit, or when it finds no
# compile of the project's sources.
#   cmake -DCOMMANDS=compile_commands.json -DSOURCE=folder -DFOLDERS=src \
#     [-DEXCEPT=a;b] [-DFLAGS=a;b] [-DABSENT=a;b] \
#     [-DOPTIMISATION=optimised|unoptimised] \
#     -P compiles.cmake
cmake_minimum_required(VERSION 3.25)
file(REAL_PATH "${SOURCE}" source)
list(JOIN FOLDERS "|" folders)
file(READ "${COMMANDS}" commands)
string(JSON entries LENGTH "${commands}")
set(count 0)
if(entries GREATER 0)
  math(EXPR last "${entries} - 1")
  foreach(i RANGE ${last})
    string(JSON file GET "${commands}" ${i} file)
    file(REAL_PATH "${file}" file)
    cmake_path(IS_PREFIX source "${file}" under_source)
    file(RELATIVE_PATH relative "${source}" "${file}")
    if(NOT under_source OR NOT relative MATCHES "^(${folders})/"
        OR relative IN_LIST EXCEPT)
      continue()
    endif()
    math(EXPR count "${count} + 1")
    string(JSON command GET "${commands}" ${i} command)
    separate_arguments(words UNIX_COMMAND "${command}")

    foreach(flag IN LISTS FLAGS)
      if(NOT flag IN_LIST words)
        message(FATAL_ERROR "flags: ${file} is compiled without ${flag}: "
          "${command}")
      endif()
    endforeach()
    foreach(flag IN LISTS ABSENT)
      if(flag IN_LIST words)
        message(FATAL_ERROR "flags: ${file} is compiled with ${flag}: "
          "${command}")
      endif()
    endforeach()

    if(OPTIMISATION)
      set(level "")
      foreach(word IN LISTS words)
        if(word MATCHES "^-O")
          set(level "${word}")
        endif()
      endforeach()
      if(level MATCHES "^-O(2|3|s|fast)$")
        set(got optimised)
      else()
        set(got unoptimised)
      endif()
      if(NOT got STREQUAL OPTIMISATION)
        message(FATAL_ERROR "optimisation: ${file} is compiled ${got}"
          " (last -O: '${level}'), not ${OPTIMISATION}: ${command}")
      endif()
    endif()
  endforeach()
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "compiles: found no compile of ${FOLDERS} under "
    "${source} in ${COMMANDS}")
endif()
set(verdict "${OPTIMISATION}")
if(FLAGS)
  list(JOIN FLAGS " " flags)
  string(APPEND verdict " with ${flags}")
endif()
if(ABSENT)
  list(JOIN ABSENT " " absent)
  string(APPEND verdict " without ${absent}")
endif()
list(JOIN FOLDERS ", " folders)
message(STATUS "compiles: all ${count} compiles of ${folders}:${verdict}")
