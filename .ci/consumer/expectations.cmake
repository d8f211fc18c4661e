# What the consumer expects of range_report, embedded: checked as it is
# configured, and, once built, by tests of its own.
get_cmake_property(cached CACHE_VARIABLES)
list(FILTER cached INCLUDE REGEX "^(RANGE_REPORT_|GTest_DIR|GTEST_|benchmark_DIR)")
if(NOT cached STREQUAL "RANGE_REPORT_INSTALL;RANGE_REPORT_WERROR")
  message(FATAL_ERROR "consumer: range_report left in the cache ${cached}, "
    "not RANGE_REPORT_INSTALL and RANGE_REPORT_WERROR alone")
endif()
# Every target range_report defines, interface libraries among them.
function(consumer_targets_of folder out)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS folders)
    consumer_targets_of("${sub}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
consumer_targets_of("${CMAKE_CURRENT_SOURCE_DIR}/../.." theirs)
if(NOT "range_report_digit_sum_step" IN_LIST theirs)
  message(FATAL_ERROR "consumer: found none of range_report's targets: ${theirs}")
endif()
foreach(target IN LISTS theirs)
  if(NOT target MATCHES "^range_report(_.*)?$")
    message(FATAL_ERROR "consumer: range_report defines ${target}, a target not named for it")
  endif()
endforeach()

set(embedded "${CMAKE_CURRENT_BINARY_DIR}/range_report")
# Its default build builds what the consumer links, not the program.
add_test(NAME program_left_out COMMAND sh -c
  "test -f \"$1/librange_report_digit_sum_step.a\" && ! test -e \"$1/range_report\""
  - "${embedded}")
# Every name its libraries and headers give is in namespace range_report.
add_test(NAME names_in_namespace COMMAND bash
  "${CMAKE_CURRENT_SOURCE_DIR}/names.sh"
  "${embedded}/librange_report_digit_sum_step.a"
  "${embedded}/librange_report_report.a" --
  "${CMAKE_CURRENT_SOURCE_DIR}/../../src/range_report/digit_sum_step.h"
  "${CMAKE_CURRENT_SOURCE_DIR}/../../src/range_report/report.h")
# None of its flags reach the consumer's compiles.
add_test(NAME own_flags COMMAND ${CMAKE_COMMAND}
  "-DBUILD=${CMAKE_CURRENT_BINARY_DIR}" "-DCONSUMER=${CMAKE_CURRENT_SOURCE_DIR}"
  -P "${CMAKE_CURRENT_SOURCE_DIR}/inspect.cmake")
# Its install installs nothing of range_report's.
add_test(NAME installs_nothing COMMAND sh -c
  "rm -rf stage && DESTDIR=\"$PWD/stage\" \"$1\" --install . --prefix /usr >/dev/null && test -z \"$(find stage -type f 2>/dev/null)\""
  - "${CMAKE_COMMAND}")
