# Reads what CMake wrote for the consumer's build and fails when the
# consumer gets more of range_report than it asked for:
#  - a compile flag in a compile command of the consumer's own sources
#    other than its include folders, its standard and the source and
#    object files: range_report's warnings or options leaking into it;
#  - a target of range_report's, interface libraries included, whose name
#    is neither range_report nor starts with range_report_, from the list
#    that list_targets.cmake wrote.
#   cmake -DBUILD=folder -DCONSUMER=folder -P inspect.cmake
cmake_minimum_required(VERSION 3.25)

# The consumer's own compile commands, and range_report's rule's.
file(READ "${BUILD}/compile_commands.json" commands)
string(JSON entries LENGTH "${commands}")
set(own 0)
set(rule_flags "")
math(EXPR last "${entries} - 1")
foreach(i RANGE ${last})
  string(JSON file GET "${commands}" ${i} file)
  string(JSON command GET "${commands}" ${i} command)
  separate_arguments(words UNIX_COMMAND "${command}")
  list(POP_FRONT words compiler)
  if(file MATCHES "/src/digit_sum_step\\.cpp$")
    set(rule_flags "${words}")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  if(NOT folder STREQUAL CONSUMER)
    continue()
  endif()
  math(EXPR own "${own} + 1")
  set(expect_path OFF)
  foreach(word IN LISTS words)
    if(expect_path)
      set(expect_path OFF)
    elseif(word MATCHES "^-(o|c|isystem)$")
      set(expect_path ON)
    elseif(NOT word MATCHES "^(-I.+|-std=c\\+\\+17|[^-].*)$")
      message(FATAL_ERROR
        "consumer: ${file} is compiled with ${word}, a flag not its own")
    endif()
  endforeach()
endforeach()
if(own EQUAL 0)
  message(FATAL_ERROR "consumer: no compile command for its own sources")
endif()
# What would leak is there to see: the rule itself has its warnings.
if(NOT "-Wall" IN_LIST rule_flags)
  message(FATAL_ERROR "consumer: the rule's compile shows none of its flags")
endif()

# Every target that range_report defines in the consumer's build, interface
# libraries among them, as list_targets.cmake wrote them down.
file(STRINGS "${BUILD}/targets.txt" entries)
set(ours "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "\t.*$" "" source "${entry}")
  string(REGEX REPLACE "^.*\t" "" name "${entry}")
  # The consumer's own targets are in its top folder.
  if(source STREQUAL CONSUMER)
    continue()
  endif()
  list(APPEND ours "${name}")
  if(NOT name MATCHES "^range_report(_.*)?$")
    message(FATAL_ERROR
      "consumer: range_report defines ${name}, a target not named for it")
  endif()
endforeach()
if(NOT "range_report_digit_sum_step" IN_LIST ours OR
    NOT "range_report_base" IN_LIST ours)
  message(FATAL_ERROR "consumer: did not find range_report's targets")
endif()
list(JOIN ours " " ours)
message(STATUS "consumer: range_report's targets: ${ours}")
