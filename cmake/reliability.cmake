# SPDX-License-Identifier: MIT
# Reliability tests: saves under kill -9, failing system calls, full and read-only file
# systems and a power-loss model; with the helper process they drive.
if(NOT UNIX)
  return()
endif()

add_executable(brivo_saveloop tests/reliability/saveloop.cpp)
target_include_directories(brivo_saveloop PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(brivo_saveloop PRIVATE brivo_core)
brivo_warnings(brivo_saveloop)

add_executable(brivo_reliability_tests
  tests/reliability/crash_test.cpp
  tests/reliability/faults_test.cpp
  tests/reliability/powerloss_test.cpp
  tests/support/fakes.cpp)
target_include_directories(brivo_reliability_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(brivo_reliability_tests PRIVATE brivo_core GTest::gtest GTest::gtest_main)
target_compile_definitions(brivo_reliability_tests PRIVATE BRIVO_SAVELOOP="$<TARGET_FILE:brivo_saveloop>")
add_dependencies(brivo_reliability_tests brivo_saveloop)
brivo_warnings(brivo_reliability_tests)
brivo_test_headers_from_core(brivo_reliability_tests)
gtest_discover_tests(brivo_reliability_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "BRIVO_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;${BRIVO_TEST_LOCAL_ENV}")

# The program's own library loader with a decoy in the working directory and on the
# library search path (the GUI tests hold the loader).
if(BRIVO_BUILD_UI)
  add_test(NAME DecoyLibraryThroughTheProgramsLoader
    COMMAND brivo_ui_tests --gtest_filter=DecoyLibraryTest.*
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/testlib/decoy)
  set_tests_properties(DecoyLibraryThroughTheProgramsLoader PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BRIVO_DECOY_DIR=${CMAKE_CURRENT_BINARY_DIR}/testlib/decoy;LD_LIBRARY_PATH=${CMAKE_CURRENT_BINARY_DIR}/testlib/decoy;QT_PLUGIN_PATH=${CMAKE_CURRENT_BINARY_DIR}/testlib/decoy;${BRIVO_TEST_LOCAL_ENV}")
endif()
