# Injected into the consumer's configure by check.sh, as
# CMAKE_PROJECT_INCLUDE: once every folder has been read, writes the name
# of every target that the build defines, one a line, each after the
# source folder that defines it and a tab, to targets.txt in the build
# folder. It reads the folders' BUILDSYSTEM_TARGETS, which, unlike CMake's
# file API, lists interface libraries too.
get_property(listing_deferred GLOBAL PROPERTY range_report_listing_deferred)
if(NOT listing_deferred)
  set_property(GLOBAL PROPERTY range_report_listing_deferred ON)

  function(range_report_list_targets_of folder out)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(source DIRECTORY "${folder}" PROPERTY SOURCE_DIR)
    foreach(target IN LISTS targets)
      file(APPEND "${out}" "${source}\t${target}\n")
    endforeach()
    get_property(folders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS folders)
      range_report_list_targets_of("${sub}" "${out}")
    endforeach()
  endfunction()

  function(range_report_list_targets)
    set(out "${CMAKE_BINARY_DIR}/targets.txt")
    file(WRITE "${out}" "")
    range_report_list_targets_of("${CMAKE_SOURCE_DIR}" "${out}")
  endfunction()

  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}"
    CALL range_report_list_targets)
endif()
