// SPDX-License-Identifier: MIT
// Loading, saving and the whole-log derivations over generated logs of 10k to 1M entries.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "benchdata.h"
#include "core/log/logfile.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/matching.h"
#include "core/rules/nextlist.h"
#include "core/settings.h"
#include "core/views.h"

namespace brivo {
namespace {

// The session every benchmark of this file works on, as the window's one open log.
Session s;

bool Load(benchmark::State& state, const std::string& name) {
  if (LoadLogFile(s, bench::DataFile(name))) return true;
  state.SkipWithError(("no data; run bench/makedata: " + bench::DataFile(name)).c_str());
  return false;
}

// A fresh process starts from an empty session; freeing the last run's log is not loading.
void EmptySession(benchmark::State& state) {
  state.PauseTiming();
  s = Session{};
  state.ResumeTiming();
}

void LoadOnly(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    EmptySession(state);
    if (!Load(state, name)) break;
  }
  state.counters["entries"] = static_cast<double>(s.EntryList.size());
}

// What the start-up does with the log: read it, sort it, compute the intervals.
void LoadSorted(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    EmptySession(state);
    if (!Load(state, name)) break;
    SortByDate(s);
    ComputeTagIntervals(s);
  }
  state.counters["entries"] = static_cast<double>(s.EntryList.size());
}

// The log of `name`, loaded and sorted once for the benchmarks that only read it.
bool Prepare(benchmark::State& state, const std::string& name) {
  s = Session{};
  if (!Load(state, name)) return false;
  SortByDate(s);
  ComputeTagIntervals(s);
  s.RefreshToday();
  return true;
}

void Save(benchmark::State& state) {
  if (!Prepare(state, "1m")) return;
  const std::string out = bench::DataDir() + "/saved-bench.txt";
  for (auto _ : state)
    if (!SaveLogFile(s, out, false)) state.SkipWithError("save failed");
  std::filesystem::remove(out);
}

// One entry added to the full list at 1M, then the refresh every entry change runs:
// sort, the flushed save of the whole log, the tag intervals.
void Refresh(benchmark::State& state) {
  if (!Prepare(state, "1m")) return;
  s.CurrentFile = bench::DataDir() + "/refresh-bench.txt";
  Entry added = s.EntryList.Get(s.EntryList.size() / 2);
  added.subject = "added";
  for (auto _ : state) {
    state.PauseTiming();
    added.mark = 1;
    s.AppendEntry(added);
    state.ResumeTiming();
    benchmark::DoNotOptimize(RefreshAfterEntryChange(s, Change{}).row);
  }
  std::filesystem::remove(s.CurrentFile);
}

void NextList(benchmark::State& state) {
  if (!Prepare(state, "1m")) return;
  for (auto _ : state) benchmark::DoNotOptimize(BuildNextList(s, s.Today, 0));
}

void SubjectFilter(benchmark::State& state, bool ignoreCase) {
  if (!Prepare(state, "1m")) return;
  FilterCriteria c;
  c.pattern = ignoreCase ? "Coffee" : "coffee";
  c.ignoreCase = ignoreCase;
  for (auto _ : state) {
    s.ViewIndex.clear();
    s.ViewMode = ViewKind::All;
    BuildView(s, c, false);
    benchmark::DoNotOptimize(s.ViewIndex.data());
  }
  state.counters["rows"] = static_cast<double>(s.ViewIndex.size());
}

BENCHMARK_CAPTURE(LoadOnly, 10k, std::string("10k"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadOnly, 100k, std::string("100k"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadOnly, 1m, std::string("1m"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadSorted, 100k, std::string("100k"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadSorted, 1m, std::string("1m"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadSorted, 1m_shuffled, std::string("1m-shuffled"))->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Refresh)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NextList)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SubjectFilter, , false)->Name("SubjectFilter")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SubjectFilter, IgnoreCase, true)
    ->Name("SubjectFilterIgnoreCase")
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brivo
