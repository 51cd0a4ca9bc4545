// Loading, saving and the whole-log derivations over generated logs of 10k to 1M entries.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "benchdata.h"
#include "core/nextlist.h"
#include "core/ordering.h"
#include "core/session.h"
#include "core/logfile.h"
#include "core/settings.h"
#include "core/matching.h"
#include "core/views.h"

namespace brivo {
namespace {

bool Load(benchmark::State& state, const std::string& name) {
  if (LoadLogFile(bench::DataFile(name))) return true;
  state.SkipWithError(("no data; run bench/makedata: " + bench::DataFile(name)).c_str());
  return false;
}

// A fresh process starts from an empty store; freeing the last run's log is not loading.
void EmptyStore(benchmark::State& state) {
  state.PauseTiming();
  store = Store{};
  state.ResumeTiming();
}

void LoadOnly(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    EmptyStore(state);
    if (!Load(state, name)) break;
  }
  state.counters["entries"] = static_cast<double>(store.EntryList.size());
}

// What the start-up does with the log: read it, sort it, compute the intervals.
void LoadSorted(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    EmptyStore(state);
    if (!Load(state, name)) break;
    SortByDate();
    ComputeTagIntervals();
  }
  state.counters["entries"] = static_cast<double>(store.EntryList.size());
}

// The log of `name`, loaded and sorted once for the benchmarks that only read it.
bool Prepare(benchmark::State& state, const std::string& name) {
  store = Store{};
  if (!Load(state, name)) return false;
  SortByDate();
  ComputeTagIntervals();
  RefreshToday();
  return true;
}

void Save(benchmark::State& state) {
  if (!Prepare(state, "1m")) return;
  const std::string out = bench::DataDir() + "/saved-bench.txt";
  for (auto _ : state)
    if (!SaveLogFile(out, false)) state.SkipWithError("save failed");
  std::filesystem::remove(out);
}

// One entry added to the full list at 1M, then the refresh every entry change runs:
// sort, the flushed save of the whole log, the tag intervals.
void Refresh(benchmark::State& state) {
  if (!Prepare(state, "1m")) return;
  CurrentFile = bench::DataDir() + "/refresh-bench.txt";
  Entry added = store.EntryList[store.EntryList.size() / 2];
  added.subject = "added";
  for (auto _ : state) {
    state.PauseTiming();
    added.mark = 1;
    AppendEntry(added);
    state.ResumeTiming();
    benchmark::DoNotOptimize(RefreshAfterEntryChange());
  }
  std::filesystem::remove(CurrentFile);
}

void NextList(benchmark::State& state) {
  if (!Prepare(state, "1m")) return;
  for (auto _ : state) benchmark::DoNotOptimize(BuildNextList(store.Today, 0));
}

void SubjectFilter(benchmark::State& state) {
  if (!Prepare(state, "1m")) return;
  FilterCriteria c;
  c.pattern = "coffee";
  for (auto _ : state) {
    store.ViewIndex.clear();
    store.ViewMode = kViewAll;
    BuildView(c, false);
    benchmark::DoNotOptimize(store.ViewIndex.data());
  }
  state.counters["rows"] = static_cast<double>(store.ViewIndex.size());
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
BENCHMARK(SubjectFilter)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brivo
