# quarvel_module(NAME DEPS dep...) : one static library per folder under src/.
# Sources are every .cpp below src/NAME; headers are included as "NAME/...".
function(quarvel_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(quarvel_${name} STATIC ${sources})
  target_include_directories(quarvel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(quarvel_${name} PUBLIC quarvel_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# quarvel_test(NAME DEPS dep... [SERIAL filter] [ALONE filter]) : one GoogleTest program per folder
# under tests/. Its tests run a suite's batch a process (cmake/TestBatches.cmake). Tests matching
# SERIAL (a GoogleTest filter) measure the program's answer times and run alone, so that other
# tests running beside them do not take their time; tests matching ALONE run one a process.
function(quarvel_test name)
  cmake_parse_arguments(ARG "" "SERIAL;ALONE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} quarvel_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    QUARVEL_CORPUS_DEFAULT="${QUARVEL_CORPUS_DEFAULT}"
    QUARVEL_SCHEMAS_DEFAULT="${QUARVEL_SCHEMAS_DEFAULT}"
    QUARVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(QUARVEL_EXECUTABLE [==[$<TARGET_FILE:test_${name}>]==])
set(QUARVEL_WORKING_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(QUARVEL_LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/test_${name}_tests.cmake]==])
set(QUARVEL_INCLUDE_FILE [==[${include_file}]==])
set(QUARVEL_SERIAL [==[${ARG_SERIAL}]==])
set(QUARVEL_ALONE [==[${ARG_ALONE}]==])
set(QUARVEL_BATCH_SIZE ${QUARVEL_TEST_BATCH_SIZE})
set(QUARVEL_TIMEOUT 300)
include([==[${PROJECT_SOURCE_DIR}/cmake/TestBatches.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
