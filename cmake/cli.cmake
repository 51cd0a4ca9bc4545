# brivo-cli: the log in a terminal, on the core and QtCore (for the settings store).
add_executable(brivo-cli ${BRIVO_CLI_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/src/app/qt/registry.cpp)
target_link_libraries(brivo-cli PRIVATE brivo_core Qt6::Core)
target_compile_definitions(brivo-cli PRIVATE BRIVO_VERSION="${PROJECT_VERSION}")
brivo_warnings(brivo-cli)
install(TARGETS brivo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The tests run the real executable on the fixture logs in tests/cli/data.
# The runner forks the program and gives it a pseudo-terminal: Linux only.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  add_executable(brivo_cli_tests tests/cli/cli_test.cpp)
  target_link_libraries(brivo_cli_tests PRIVATE GTest::gtest GTest::gtest_main util)
  target_compile_definitions(brivo_cli_tests PRIVATE
    BRIVO_CLI="$<TARGET_FILE:brivo-cli>"
    BRIVO_CLI_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/cli/data")
  add_dependencies(brivo_cli_tests brivo-cli)
  brivo_warnings(brivo_cli_tests)
  set(CLI_TEST_CONFIG ${CMAKE_CURRENT_BINARY_DIR}/cli-test-config)
  file(MAKE_DIRECTORY ${CLI_TEST_CONFIG})
  gtest_discover_tests(brivo_cli_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "XDG_CONFIG_HOME=${CLI_TEST_CONFIG}")
endif()
