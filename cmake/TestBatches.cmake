# Read by ctest before it runs (a TEST_INCLUDE_FILES of the test program's folder): lists the
# GoogleTest program's tests and adds them as ctest tests, a suite's tests in batches of up to
# QUARVEL_BATCH_SIZE run by one process, so that thousands of short tests do not each pay for a
# process start. Tests matching QUARVEL_ALONE (a GoogleTest filter: each starts the program in a
# display of its own, which takes far longer than the start) run one a process, and those matching
# QUARVEL_SERIAL run alone, with nothing beside them. The list is made again whenever the
# program is newer than it.
#
# Set by the include file quarvel_test writes: QUARVEL_EXECUTABLE, QUARVEL_WORKING_DIRECTORY,
# QUARVEL_LIST_FILE, QUARVEL_SERIAL, QUARVEL_ALONE, QUARVEL_BATCH_SIZE, QUARVEL_TIMEOUT.

# A GoogleTest filter ("A.*:B.*", no negative part) as one regular expression over full names.
function(quarvel_filter_regex filter out)
  if(filter STREQUAL "")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REPLACE ":" ";" patterns "${filter}")
  set(alternatives "")
  foreach(pattern IN LISTS patterns)
    # Test names hold letters, digits, "_", "/" and the dot between suite and test.
    string(REPLACE "." "\\." pattern "${pattern}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND alternatives "${pattern}")
  endforeach()
  list(JOIN alternatives "|" joined)
  set(${out} "^(${joined})$" PARENT_SCOPE)
endfunction()

function(quarvel_write_batches)
  execute_process(
    COMMAND "${QUARVEL_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${QUARVEL_WORKING_DIRECTORY}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${QUARVEL_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
  endif()
  quarvel_filter_regex("${QUARVEL_SERIAL}" serial_regex)
  quarvel_filter_regex("${QUARVEL_ALONE}" alone_regex)

  # Batches in the order listed: names, filters, whether serial, number of tests.
  set(lines "")
  set(batch_names "")
  set(suite "")
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" listing "${listing}")
  set(pending "")
  set(pending_kind "")
  set(pending_count 0)
  set(batch_number 0)
  macro(flush_pending)
    if(pending_count GREATER 0)
      math(EXPR batch_number "${batch_number} + 1")
      list(JOIN pending ":" filter)
      math(EXPR timeout "${QUARVEL_TIMEOUT} + 60 * (${pending_count} - 1)")
      set(name "${suite_name}#${batch_number}")
      string(APPEND lines
        "add_test([==[${name}]==] [==[${QUARVEL_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${QUARVEL_WORKING_DIRECTORY}]==] TIMEOUT ${timeout}")
      if(pending_kind STREQUAL "serial")
        string(APPEND lines " RUN_SERIAL TRUE")
      endif()
      string(APPEND lines ")\n")
      set(pending "")
      set(pending_count 0)
    endif()
  endmacro()
  foreach(line IN LISTS listing)
    if(line STREQUAL "" OR line MATCHES "^Running main")
      continue()
    endif()
    # "  Name  # GetParam() = ..." under "Suite.  # TypeParam = ...".
    string(REGEX REPLACE "  #.*$" "" line "${line}")
    if(NOT line MATCHES "^  ")
      flush_pending()
      string(STRIP "${line}" suite)
      string(REGEX REPLACE "\\.$" "" suite_name "${suite}")
      set(batch_number 0)
      continue()
    endif()
    string(STRIP "${line}" test)
    set(full "${suite}${test}")
    if(test MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_")
      continue()
    endif()
    set(kind "batch")
    if(serial_regex AND full MATCHES "${serial_regex}")
      set(kind "serial")
    endif()
    if(QUARVEL_BATCH_SIZE LESS_EQUAL 1 OR (alone_regex AND full MATCHES "${alone_regex}"))
      # One process, named as GoogleTest names it; a skip shows as a skip.
      flush_pending()
      string(APPEND lines
        "add_test([==[${full}]==] [==[${QUARVEL_EXECUTABLE}]==] [==[--gtest_filter=${full}]==])\n"
        "set_tests_properties([==[${full}]==] PROPERTIES WORKING_DIRECTORY [==[${QUARVEL_WORKING_DIRECTORY}]==] TIMEOUT ${QUARVEL_TIMEOUT} SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
      if(kind STREQUAL "serial")
        string(APPEND lines " RUN_SERIAL TRUE")
      endif()
      string(APPEND lines ")\n")
      continue()
    endif()
    if(NOT kind STREQUAL pending_kind OR pending_count GREATER_EQUAL QUARVEL_BATCH_SIZE)
      flush_pending()
    endif()
    set(pending_kind "${kind}")
    list(APPEND pending "${full}")
    math(EXPR pending_count "${pending_count} + 1")
  endforeach()
  flush_pending()
  file(WRITE "${QUARVEL_LIST_FILE}" "${lines}")
endfunction()

if(NOT EXISTS "${QUARVEL_EXECUTABLE}")
  get_filename_component(missing "${QUARVEL_EXECUTABLE}" NAME)
  add_test("${missing}_NOT_BUILT" "${missing}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${QUARVEL_LIST_FILE}"
   OR NOT "${QUARVEL_LIST_FILE}" IS_NEWER_THAN "${QUARVEL_EXECUTABLE}"
   OR NOT "${QUARVEL_LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${QUARVEL_LIST_FILE}" IS_NEWER_THAN "${QUARVEL_INCLUDE_FILE}")
  quarvel_write_batches()
endif()
include("${QUARVEL_LIST_FILE}")
