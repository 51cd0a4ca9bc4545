# SPDX-License-Identifier: MIT
# brivo_bench: Google Benchmark figures of the core, from every bench/*.cpp. The data
# files come from bench/makedata; bench/compare builds this in Release and reads it.
find_package(benchmark REQUIRED)
set(BENCH_SOURCES bench/changes_bench.cpp bench/history_bench.cpp bench/logfile_bench.cpp bench/main.cpp)
add_executable(brivo_bench ${BENCH_SOURCES})
target_link_libraries(brivo_bench PRIVATE brivo_core benchmark::benchmark)
target_compile_definitions(brivo_bench PRIVATE
  BRIVO_BENCH_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench/data")
brivo_warnings(brivo_bench)

# brivo_ui_bench: the real main window offscreen (start-up, the longest a command blocks,
# page scrolling), from bench/ui/*.cpp; only with the UI.
if(TARGET brivo_ui)
  set(UI_BENCH_SOURCES bench/ui/uibench.cpp)
  add_executable(brivo_ui_bench ${UI_BENCH_SOURCES})
  target_link_libraries(brivo_ui_bench PRIVATE brivo_ui)
  brivo_warnings(brivo_ui_bench)
endif()

# brivo_chart_bench: the history window opened on a tag of 100,000 entries, offscreen.
if(TARGET brivo_ui)
  add_executable(brivo_chart_bench bench/ui/chartbench.cpp)
  target_link_libraries(brivo_chart_bench PRIVATE brivo_ui)
  brivo_warnings(brivo_chart_bench)
endif()

# brivo_plainload: the plain loader a load is measured against; shares no code with the program.
add_executable(brivo_plainload bench/plainload.cpp)
brivo_warnings(brivo_plainload)
