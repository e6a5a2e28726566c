# quarvel_module(NAME DEPS dep...) : one static library per folder under src/.
# Sources are every .cpp below src/NAME; headers are included as "NAME/...".
function(quarvel_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_library(quarvel_${name} STATIC ${sources})
  target_include_directories(quarvel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(quarvel_${name} PUBLIC quarvel_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# quarvel_test(NAME DEPS dep... [SERIAL filter]) : one GoogleTest program per folder under
# tests/. Tests matching SERIAL (a GoogleTest filter) measure the program's answer times and
# run alone, so that other tests running beside them do not take their time.
function(quarvel_test name)
  cmake_parse_arguments(ARG "" "SERIAL" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} quarvel_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    QUARVEL_CORPUS_DEFAULT="${QUARVEL_CORPUS_DEFAULT}"
    QUARVEL_SCHEMAS_DEFAULT="${QUARVEL_SCHEMAS_DEFAULT}"
    QUARVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(ARG_SERIAL)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_FILTER "-${ARG_SERIAL}" PROPERTIES TIMEOUT 300)
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      TEST_FILTER "${ARG_SERIAL}" PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 300)
  endif()
endfunction()
