# brivo-cli: the log in a terminal, on the core and QtCore (for the settings store).
brivo_sources(CLI_SOURCES src/cli)
if(CLI_SOURCES)
  add_executable(brivo-cli ${CLI_SOURCES})
  target_link_libraries(brivo-cli PRIVATE brivo_core Qt6::Core)
  brivo_warnings(brivo-cli)
  install(TARGETS brivo-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
