# Reads a build's compile commands as JSON and checks that every compile of
# one of the project's own sources (under SOURCE's src/, tests/ and bench/)
# carries each of FLAGS, a ;-separated list, as a word of its own. Fails,
# naming the first compile and the flag it lacks, or when it finds no
# compile of the project's sources.
#   cmake -DCOMMANDS=compile_commands.json -DSOURCE=folder -DFLAGS=a;b \
#     -P flags.cmake
cmake_minimum_required(VERSION 3.25)
file(REAL_PATH "${SOURCE}" source)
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
    if(NOT under_source OR NOT relative MATCHES "^(src|tests|bench)/")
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
  endforeach()
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "flags: found no compile of the project's sources "
    "under ${source} in ${COMMANDS}")
endif()
list(JOIN FLAGS " " flags)
message(STATUS "flags: all ${count} compiles of the project's sources "
  "carry ${flags}")
