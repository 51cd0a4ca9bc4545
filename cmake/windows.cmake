# SPDX-License-Identifier: MIT
# The Windows build's own parts: GoogleTest from source when no Windows build of it is
# installed (a cross build), and a wine of the build's own for the tests.
if(CMAKE_CROSSCOMPILING)
  # Debian's googletest package: the sources, built here with the cross compiler.
  set(BRIVO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${BRIVO_GTEST_SOURCE_DIR} googletest EXCLUDE_FROM_ALL SYSTEM)

  # Every test runs under wine with a prefix inside the build folder, made on the first
  # start, headless and quiet.
  find_program(BRIVO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_DEFAULT_PATH)
  find_program(BRIVO_WINE NAMES wine64 wine REQUIRED)
  set(BRIVO_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wine @ONLY CONTENT [[#!/bin/sh
# Runs a program of this build under wine, in the build's own prefix, without a display.
export WINEPREFIX='@BRIVO_WINEPREFIX@' WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml,winedbg.exe='
unset DISPLAY WAYLAND_DISPLAY
exec '@BRIVO_WINE@' "$@"
]])
  file(CHMOD ${CMAKE_BINARY_DIR}/wine PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine)
else()
  find_package(GTest REQUIRED)
endif()
