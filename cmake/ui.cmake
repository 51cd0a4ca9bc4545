# The Qt layer: brivo_ui (library), brivo (executable), brivo-cli and their tests.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network Test)
include(GNUInstallDirs)
set(CMAKE_AUTOMOC ON)

brivo_sources(UI_SOURCES src/platform/qt src/resources src/listview src/dialogs src/shell)
list(FILTER UI_SOURCES EXCLUDE REGEX "/src/shell/main\\.cpp$")
file(GLOB UI_HEADERS CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/qt/*.h ${CMAKE_CURRENT_SOURCE_DIR}/src/resources/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/src/listview/*.h ${CMAKE_CURRENT_SOURCE_DIR}/src/dialogs/*.h
  ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/*.h)

if(UI_SOURCES)
  add_library(brivo_ui STATIC ${UI_SOURCES} ${UI_HEADERS})
  target_link_libraries(brivo_ui PUBLIC brivo_core Qt6::Widgets Qt6::Network)
  brivo_warnings(brivo_ui)

  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src/shell/main.cpp)
    add_executable(brivo src/shell/main.cpp)
    target_link_libraries(brivo PRIVATE brivo_ui)
    brivo_warnings(brivo)
    install(TARGETS brivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/src/resources/brivo.desktop)
      install(FILES src/resources/brivo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    endif()
  endif()

  brivo_sources(UI_TEST_SOURCES tests/ui tests/support)
  file(GLOB UI_TEST_HEADERS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/*.h)
  list(LENGTH UI_TEST_SOURCES n)
  if(n GREATER 1)
    add_executable(brivo_ui_tests ${UI_TEST_SOURCES} ${UI_TEST_HEADERS})
    target_include_directories(brivo_ui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(brivo_ui_tests PRIVATE brivo_ui GTest::gtest Qt6::Test)
    # The source tree, for files outside tests/data (examples/).
    target_compile_definitions(brivo_ui_tests PRIVATE BRIVO_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
    # The single-instance tests start the real program.
    if(TARGET brivo)
      add_dependencies(brivo_ui_tests brivo)
    endif()
    brivo_warnings(brivo_ui_tests)
    gtest_discover_tests(brivo_ui_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endif()

