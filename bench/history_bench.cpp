// SPDX-License-Identifier: MIT
// Undo and redo as changes of the 1M log: each step is saved like any change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "benchdata.h"
#include "core/log/logfile.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/undostep.h"
#include "core/views.h"

namespace brivo {
namespace {

Session s;

// The 1M log as a writable copy of its own, with one step made on it; false on no data.
bool Prepare(benchmark::State& state, UndoStep& step, bool tagAll) {
  s = Session{};
  const std::string copy = bench::DataDir() + "/undo-bench.txt";
  std::filesystem::copy_file(bench::DataFile("1m"), copy, std::filesystem::copy_options::overwrite_existing);
  if (!LoadLogFile(s, copy)) {
    state.SkipWithError(("no data; run bench/makedata: " + bench::DataFile("1m")).c_str());
    return false;
  }
  SortByDate(s);
  ComputeTagIntervals(s);
  s.RefreshToday();
  Change c;
  if (tagAll) {
    step = StepBefore(s, ChangeKind::Tag, -1);
    ApplyTagToView(s, 0, kTagFirst, "undo-bench", &c);
    StepApplied(s, step, c);
    RefreshAfterTagIns(s, 0, c);
  } else {
    step = StepBefore(s, ChangeKind::Add, -1);
    EntryDraft d;
    d.date = s.EntryList[s.EntryList.size() / 2].date;
    d.subject = "added";
    AddEntry(s, d, &c);
    StepApplied(s, step, c);
    StepRefreshed(s, step, RefreshAfterEntryChange(s, c).row);
  }
  return true;
}

// One step per iteration: undo, then redo, and so on.
void UndoStepOf(benchmark::State& state, bool tagAll) {
  UndoStep step;
  if (!Prepare(state, step, tagAll)) return;
  for (auto _ : state) {
    const StepOutcome out = step.done ? UndoChange(s, step) : RedoChange(s, step);
    if (!out.done) {
      state.SkipWithError("the step did not apply");
      break;
    }
  }
  std::filesystem::remove(s.CurrentFile);
  std::filesystem::remove(s.CurrentFile + ".bak");
}

void UndoAdd(benchmark::State& state) { UndoStepOf(state, false); }
void UndoTagAll(benchmark::State& state) { UndoStepOf(state, true); }

BENCHMARK(UndoAdd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UndoTagAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace brivo
