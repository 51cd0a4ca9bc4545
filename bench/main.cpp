// SPDX-License-Identifier: MIT
// Runs the benchmarks; or, so that a figure is of a fresh process as at start-up:
//   --peak-memory FILE  loads and sorts FILE as the start-up does and prints the peak
//                       resident memory in bytes (VmHWM);
//   --history-memory FILE  loads FILE, makes 100 single-entry changes with their undo
//                       steps, and prints the heap bytes that took and the log's own
//   --time-load FILE    loads, sorts and computes the intervals once and prints the CPU
//                       seconds that took.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <vector>

#include <malloc.h>

#include "core/log/logfile.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/undostep.h"
#include "peakmemory.h"

namespace {

// Every byte malloc handed out, in its arenas and in blocks of their own.
std::size_t Heap() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0) {
    brivo::Session s;
    if (!brivo::LoadLogFile(s, argv[2])) return 1;
    brivo::SortByDate(s);
    brivo::ComputeTagIntervals(s);
    std::cout << PeakResidentBytes() << '\n';
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--history-memory") == 0) {
    const std::size_t empty = Heap();
    brivo::Session s;
    if (!brivo::LoadLogFile(s, argv[2])) return 1;
    brivo::SortByDate(s);
    const std::size_t loaded = Heap();
    std::vector<brivo::UndoStep> steps;
    for (int i = 0; i < 100; ++i) {
      // Made in memory only: the steps are the point, not 100 saves of the file.
      brivo::UndoStep step = brivo::StepBefore(s, brivo::ChangeKind::Add, -1);
      brivo::EntryDraft d;
      d.date = 20240101;
      d.subject = "added entry " + std::to_string(i);
      d.tags = {"history"};
      brivo::Change c;
      brivo::AddEntry(s, d, &c);
      brivo::StepApplied(s, step, c);
      steps.push_back(std::move(step));
    }
    std::cout << Heap() - loaded << ' ' << loaded - empty << '\n';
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
