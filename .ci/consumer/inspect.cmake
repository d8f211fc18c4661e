# Reads the compile commands of the consumer's build and fails when a
# compile of the consumer's own sources carries a flag other than its
# include folders, its standard and the source and object files:
# range_report's warnings or options leaking into it.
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
