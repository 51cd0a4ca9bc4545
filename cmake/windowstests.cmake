# SPDX-License-Identifier: MIT
# The Windows tests' own parts: another process that holds a file or the writers' lock.
add_executable(brivo_holdfile tests/windows/holdfile.cpp)
target_link_libraries(brivo_holdfile PRIVATE brivo_core)
brivo_warnings(brivo_holdfile)
add_dependencies(brivo_core_tests brivo_holdfile)
target_compile_definitions(brivo_core_tests PRIVATE BRIVO_HOLDFILE="$<TARGET_FILE:brivo_holdfile>")
target_link_libraries(brivo_core_tests PRIVATE advapi32)

# brivo-cli run with the registry of the build's wine prefix.
add_executable(brivo_cli_windows_tests tests/windows/cli_test.cpp)
target_include_directories(brivo_cli_windows_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(brivo_cli_windows_tests PRIVATE brivo_core GTest::gtest GTest::gtest_main advapi32)
target_compile_definitions(brivo_cli_windows_tests PRIVATE BRIVO_CLI="$<TARGET_FILE:brivo-cli>")
add_dependencies(brivo_cli_windows_tests brivo-cli)
brivo_warnings(brivo_cli_windows_tests)
brivo_test_code(brivo_cli_windows_tests)
add_test(NAME brivo_cli_windows_tests COMMAND brivo_cli_windows_tests)
