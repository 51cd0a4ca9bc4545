// Runs the benchmarks; or, so that a figure is of a fresh process as at start-up:
//   --peak-memory FILE  loads FILE and prints the peak resident memory in bytes (VmHWM);
//   --time-load FILE    loads, sorts and computes the intervals once and prints the CPU
//                       seconds that took.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>

#include "core/logfile.h"
#include "core/ordering.h"
#include "core/session.h"

namespace {

long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // kB
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) {
    brivo::Session s;
    if (!brivo::LoadLogFile(s, argv[2])) return 1;
    std::cout << PeakResidentBytes() << '\n';
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--time-load") == 0) {
    const std::clock_t start = std::clock();
    brivo::Session s;
    if (!brivo::LoadLogFile(s, argv[2])) return 1;
    brivo::SortByDate(s);
    brivo::ComputeTagIntervals(s);
    std::cout << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << '\n';
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
