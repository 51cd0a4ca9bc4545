# SPDX-License-Identifier: MIT
# brivo-cli: the log in a terminal, on the core alone; it reads the window's settings store
# (on Linux through the core's settings-file codec, which the window writes with).
if(WIN32)
  list(APPEND BRIVO_CLI_DESKTOP_SOURCES ${BRIVO_CLI_DESKTOP_WINDOWS_SOURCES})
else()
  list(APPEND BRIVO_CLI_DESKTOP_SOURCES ${BRIVO_CLI_DESKTOP_POSIX_SOURCES})
endif()
add_library(brivo_cli_desktop STATIC ${BRIVO_CLI_DESKTOP_SOURCES})
target_link_libraries(brivo_cli_desktop PUBLIC brivo_core)
if(WIN32)
  target_link_libraries(brivo_cli_desktop PUBLIC advapi32 shell32 ole32 uuid)
endif()
brivo_warnings(brivo_cli_desktop)

# The argument parser and the JSON writer are header-only libraries (Debian libcli11-dev,
# nlohmann-json3-dev); the calendar writer links libical (libical-dev), which a build may
# leave out, e.g. for Windows: its ics command then says so.
if(CMAKE_CROSSCOMPILING)
  # Header-only and the same for every target: a cross build takes the build machine's
  # headers, without the rest of its /usr/include.
  set(BRIVO_HOST_INCLUDE /usr/include CACHE PATH "Where the build machine has CLI/ and nlohmann/")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/header-only)
  foreach(dir CLI nlohmann)
    file(CREATE_LINK ${BRIVO_HOST_INCLUDE}/${dir} ${CMAKE_BINARY_DIR}/header-only/${dir} SYMBOLIC)
  endforeach()
  add_library(brivo_header_only INTERFACE)
  target_include_directories(brivo_header_only SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/header-only)
  add_library(CLI11::CLI11 ALIAS brivo_header_only)
  add_library(nlohmann_json::nlohmann_json ALIAS brivo_header_only)
else()
  find_package(CLI11 2 CONFIG REQUIRED)
  find_package(nlohmann_json 3 CONFIG REQUIRED)
endif()
if(WIN32)
  set(brivo_ics_default OFF)
else()
  set(brivo_ics_default ON)
endif()
option(BRIVO_ICS "Build brivo-cli's ics command (needs libical)" ${brivo_ics_default})

add_executable(brivo-cli ${BRIVO_CLI_SOURCES})
target_link_libraries(brivo-cli PRIVATE brivo_cli_desktop CLI11::CLI11 nlohmann_json::nlohmann_json)
if(BRIVO_ICS)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LIBICAL REQUIRED IMPORTED_TARGET libical)
  target_sources(brivo-cli PRIVATE ${BRIVO_CLI_ICS_SOURCES})
  target_link_libraries(brivo-cli PRIVATE PkgConfig::LIBICAL)
else()
  target_sources(brivo-cli PRIVATE ${BRIVO_CLI_NO_ICS_SOURCES})
endif()
# due --notify speaks D-Bus through libdbus (libdbus-1-dev for its headers), loaded when a
# notification is sent; Windows has no session bus.
if(WIN32)
  target_sources(brivo-cli PRIVATE ${BRIVO_CLI_INPUT_WINDOWS_SOURCES})
else()
  target_sources(brivo-cli PRIVATE ${BRIVO_CLI_INPUT_POSIX_SOURCES})
endif()
if(WIN32)
  target_sources(brivo-cli PRIVATE ${BRIVO_CLI_NO_DBUS_SOURCES})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(DBUS1 REQUIRED dbus-1)
  target_sources(brivo-cli PRIVATE ${BRIVO_CLI_DBUS_SOURCES})
  target_include_directories(brivo-cli SYSTEM PRIVATE ${DBUS1_INCLUDE_DIRS})
  target_link_libraries(brivo-cli PRIVATE ${CMAKE_DL_LIBS})
endif()
target_compile_definitions(brivo-cli PRIVATE BRIVO_VERSION="${PROJECT_VERSION}")
brivo_warnings(brivo-cli)

if(BRIVO_BUILD_UI)
  # The window's tests check the reader against what the window's own store writes.
  target_link_libraries(brivo_ui_tests PRIVATE brivo_cli_desktop)
  # and run brivo-cli beside the window, writing the same log.
  target_compile_definitions(brivo_ui_tests PRIVATE BRIVO_CLI="$<TARGET_FILE:brivo-cli>")
  add_dependencies(brivo_ui_tests brivo-cli)
endif()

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
  brivo_test_headers_from_core(brivo_cli_tests)
  set(CLI_TEST_CONFIG ${CMAKE_CURRENT_BINARY_DIR}/cli-test-config)
  file(MAKE_DIRECTORY ${CLI_TEST_CONFIG})
  gtest_discover_tests(brivo_cli_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "XDG_CONFIG_HOME=${CLI_TEST_CONFIG};${BRIVO_TEST_LOCAL_ENV}")

  # JSON, CSV and the calendar read back with Python's standard library.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME CliFormats COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tests/cli/formats_test.py)
  set_tests_properties(CliFormats PROPERTIES ENVIRONMENT
    "BRIVO_CLI=$<TARGET_FILE:brivo-cli>;BRIVO_CLI_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/cli/data;BRIVO_SAMPLE=${CMAKE_CURRENT_SOURCE_DIR}/examples/sample.txt;BRIVO_ICS=$<BOOL:${BRIVO_ICS}>")

  # The log's data out of brivo-cli and back in.
  add_test(NAME CliDataExchange COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tests/cli/dataexchange_test.py)
  set_tests_properties(CliDataExchange PROPERTIES ENVIRONMENT
    "BRIVO_CLI=$<TARGET_FILE:brivo-cli>;BRIVO_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}")

  # The README's examples, run as written on examples/sample.txt.
  add_test(NAME CliReadmeExamples COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/tests/cli/readme_test.py)
  set_tests_properties(CliReadmeExamples PROPERTIES ENVIRONMENT
    "BRIVO_CLI=$<TARGET_FILE:brivo-cli>;BRIVO_SOURCE=${CMAKE_CURRENT_SOURCE_DIR}")

  # due --notify on a session bus of the test's own, with python3-dbusmock's notification
  # server on it; Debian installs the module for the system's python3 only.
  add_test(NAME CliDueNotify COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/cli/notify_test.py)
  set_tests_properties(CliDueNotify PROPERTIES ENVIRONMENT "BRIVO_CLI=$<TARGET_FILE:brivo-cli>")

  # The calendar read back with libical itself.
  if(BRIVO_ICS)
    add_executable(brivo_cli_ics_tests tests/cli/ics_test.cpp)
    target_link_libraries(brivo_cli_ics_tests PRIVATE GTest::gtest GTest::gtest_main PkgConfig::LIBICAL)
    target_compile_definitions(brivo_cli_ics_tests PRIVATE
      BRIVO_CLI="$<TARGET_FILE:brivo-cli>"
      BRIVO_CLI_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/cli/data")
    add_dependencies(brivo_cli_ics_tests brivo-cli)
    brivo_warnings(brivo_cli_ics_tests)
    brivo_test_headers_from_core(brivo_cli_ics_tests)
    gtest_discover_tests(brivo_cli_ics_tests DISCOVERY_TIMEOUT 60)
  endif()
endif()
