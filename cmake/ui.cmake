# SPDX-License-Identifier: MIT
# The Qt layer: brivo_ui (library), brivo (executable) and their tests.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test Charts DBus)
include(GNUInstallDirs)
set(CMAKE_AUTOMOC ON)

add_library(brivo_ui STATIC ${BRIVO_UI_SOURCES})
if(WIN32)
  target_sources(brivo_ui PRIVATE ${BRIVO_UI_WINDOWS_SOURCES})
else()
  target_sources(brivo_ui PRIVATE ${BRIVO_UI_POSIX_SOURCES})
endif()
target_link_libraries(brivo_ui PUBLIC brivo_core Qt6::Widgets Qt6::Network Qt6::Charts Qt6::DBus)
# The reminders speak to the desktop's notification service over D-Bus (Qt6::DBus).
# One version for the menu and --version: the project's. The About box names the licence and
# the project's address when they are set.
set(BRIVO_LICENCE "MIT" CACHE STRING "The licence the About box names (LICENSE)")
set(BRIVO_HOMEPAGE "" CACHE STRING "The project's address the About box gives")
target_compile_definitions(brivo_ui PUBLIC BRIVO_VERSION="${PROJECT_VERSION}" BRIVO_LICENCE="${BRIVO_LICENCE}"
                           BRIVO_HOMEPAGE="${BRIVO_HOMEPAGE}")
brivo_warnings(brivo_ui)
# The Qt headers most of the window's files include: parsing them is most of each file's
# compile time. Single headers rather than <QtWidgets>, whose precompiled form is several
# times larger and slower to load.
target_precompile_headers(brivo_ui PRIVATE <algorithm> <functional> <optional> <string> <string_view> <vector>
                          <QAction> <QApplication> <QComboBox> <QDialog> <QDir> <QFileInfo> <QHeaderView>
                          <QKeyEvent> <QLabel> <QListWidget> <QMenu> <QString> <QTimer>)
# The window's icon, as PNGs drawn from packaging/brivo.svg (rsvg-convert -w N -h N): Qt reads
# them without its SVG plugin.
set(brivo_icon_sizes 16 32 48 64 128 256)
set(brivo_icon_files)
foreach(size ${brivo_icon_sizes})
  list(APPEND brivo_icon_files packaging/icons/brivo-${size}.png)
endforeach()
qt_add_resources(brivo_ui brivo_icons PREFIX /icons BASE packaging/icons FILES ${brivo_icon_files})
# Help (F1) shows the README's user part.
qt_add_resources(brivo_ui brivo_help PREFIX /help FILES README.md)

add_executable(brivo src/app/main.cpp)
target_link_libraries(brivo PRIVATE brivo_ui)
brivo_warnings(brivo)
target_precompile_headers(brivo REUSE_FROM brivo_ui)  # compiled with the library's flags

add_executable(brivo_ui_tests ${BRIVO_UI_TEST_SOURCES})
target_include_directories(brivo_ui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(brivo_ui_tests PRIVATE brivo_ui GTest::gtest Qt6::Test)
# The source tree, for files outside tests/data (examples/).
target_compile_definitions(brivo_ui_tests PRIVATE BRIVO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
# The single-instance tests start the real program.
add_dependencies(brivo_ui_tests brivo)
brivo_warnings(brivo_ui_tests)
brivo_test_headers(brivo_ui_tests <QAbstractButton> <QAction> <QApplication> <QComboBox> <QCoreApplication>
                   <QDialog> <QDir> <QFileInfo> <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu>
                   <QProcess> <QString> <QTest> <QTimer> <QWidget>)
gtest_discover_tests(brivo_ui_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${BRIVO_TEST_LOCAL_ENV}")
# The window and every dialog as a screen reader sees them, over AT-SPI on a virtual display the
# test starts and stops itself (Debian's python3-pyatspi loads in /usr/bin/python3).
add_test(NAME AtSpi.EveryControlHasAName
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/tests/app/atspi_test.py $<TARGET_FILE:brivo>)
# Alone: on a busy machine its buses and display may not answer within its waits.
set_tests_properties(AtSpi.EveryControlHasAName PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
# brivo_screenshots FOLDER writes the documentation's pictures (scripts/screenshots); no test
# runs it, since it checks nothing.
add_executable(brivo_screenshots ${BRIVO_SCREENSHOTS_SOURCES})
target_include_directories(brivo_screenshots PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(brivo_screenshots PRIVATE brivo_ui GTest::gtest Qt6::Test)
target_compile_definitions(brivo_screenshots PRIVATE BRIVO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
brivo_warnings(brivo_screenshots)
brivo_test_code(brivo_screenshots)

# The dialogs' layout once more at 200 % scale, as a desktop scaled for a dense screen shows them.
add_test(NAME DialogLayout.AtDoubleScale COMMAND brivo_ui_tests --gtest_filter=DialogLayout.*)
set_tests_properties(DialogLayout.AtDoubleScale PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;${BRIVO_TEST_LOCAL_ENV}")
# The tray's tests on a desktop with a tray: Xvfb, openbox and trayer, started by the script.
add_test(NAME TrayOnXvfb COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/app/tray_run $<TARGET_FILE:brivo_ui_tests>)
# Alone, as the accessibility test: its display, window manager and tray start within fixed waits.
set_tests_properties(TrayOnXvfb PROPERTIES RUN_SERIAL TRUE)
