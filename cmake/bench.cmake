# brivo_bench: Google Benchmark figures of the core, from every bench/*.cpp. The data
# files come from bench/makedata; bench/compare builds this in Release and reads it.
find_package(benchmark REQUIRED)
file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp)
add_executable(brivo_bench ${BENCH_SOURCES})
target_link_libraries(brivo_bench PRIVATE brivo_core benchmark::benchmark)
target_compile_definitions(brivo_bench PRIVATE
  BRIVO_BENCH_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench/data")
brivo_warnings(brivo_bench)
