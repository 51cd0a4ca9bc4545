// SPDX-License-Identifier: MIT
// What a tag-change record keeps, and how long it takes, over a log of 1M entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "core/model/changes.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"

namespace brivo {
namespace {

// Measures how large a tag-change record is and how long it takes to make, and to apply and
// revert. One synthetic log is built on first use, and each benchmark works on its own copy,
// narrowed to a filtered view for one case. A case picks both that view and the arguments of the
// change. Size counters are reported after the timed loop, so counting bytes costs no measured
// time.
constexpr int kEntries = 1'000'000;
constexpr int kTags = 20;

// 1M entries in date order, three a day, each with up to three of 20 tags.
const Session& MillionEntries() {
  static const Session log = [] {
    Session s;
    for (int t = 0; t < kTags; ++t) s.FindOrAddTag("tag" + std::to_string(t));
    s.EntryList.reserve(kEntries);
    // The fixed seed gives the same log on every run, so figures can be compared.
    std::uint32_t r = 1;
    // The shift drops the low bits, which repeat with short periods in a generator modulo 2^32.
    auto next = [&r] { return (r = r * 1664525u + 1013904223u) >> 8; };
    const int first = DayNumberOfKey(20000101);
    for (int i = 0; i < kEntries; ++i) {
      Entry e;
      e.day = first + i / 3;
      e.date = DateKeyOfDayNumber(e.day);
      e.time = kNoTime;
      e.subject = "entry";
      e.number = i % 100;
      for (std::uint32_t n = next() % 4; n > 0; --n) {
        const int tag = 1 + static_cast<int>(next() % kTags);
        // A tag drawn twice is kept once, so an entry may end with fewer than n tags.
        if (std::find(e.tags.begin(), e.tags.end(), tag) == e.tags.end()) e.tags.push_back(tag);
      }
      s.AppendEntry(std::move(e));
    }
    return s;
  }();
  return log;
}

// Every byte the record holds, on the heap or in itself.
std::size_t RecordBytes(const Change& c) {
  const TagChange& t = c.tag;
  std::size_t n = sizeof c + t.steps.capacity() + t.listed.capacity() * sizeof(TagIndexes);
  // An empty string's capacity is what fits inside the object, already counted by sizeof; only a
  // larger one is on the heap. A capacity of 30 adds 31 bytes, with the terminator.
  if (t.name.capacity() > std::string().capacity()) n += t.name.capacity() + 1;
  for (const TagIndexes& tags : t.listed)
    if (tags.capacity() > TagIndexes().capacity()) n += (tags.capacity() + 1) * sizeof(int);
  for (const Entry* e : {&c.entry.before, &c.entry.after})
    if (e->subject.capacity() > std::string().capacity()) n += e->subject.capacity() + 1;
  return n;
}

enum Case { kNewNameOnAll, kFirstOnEverySeventh, kRemoveFromAll };

Session SessionFor(Case which) {
  Session s = MillionEntries();
  if (which == kFirstOnEverySeventh) {
    s.ViewMode = ViewKind::Filter;
    // Rows 0, 7, 14 up to 999,999: 142,858 in ascending order.
    for (int i = 0; i < kEntries; i += 7) s.ViewIndex.push_back(i);
  }
  return s;
}

std::optional<Change> Make(const Session& s, Case which) {
  switch (which) {
    case kNewNameOnAll: return MakeTagChange(s, 0, kTagLast, "new");
    case kFirstOnEverySeventh: return MakeTagChange(s, 1, kTagFirst, "");
    case kRemoveFromAll: return MakeTagChange(s, 1, kTagRemove, "");
  }
  return std::nullopt;
}

void Report(benchmark::State& state, const Change& c) {
  state.counters["touched"] = c.tag.touched;
  state.counters["record_bytes"] = static_cast<double>(RecordBytes(c));
  // The floor of 1 avoids dividing by zero when no entry was touched.
  state.counters["bytes_per_touched"] = static_cast<double>(RecordBytes(c)) / std::max(c.tag.touched, 1);
}

// Making the record: one pass over the view, nothing copied but what changes.
void TagChangeRecord(benchmark::State& state, Case which) {
  const Session s = SessionFor(which);
  std::optional<Change> c;
  for (auto _ : state) {
    // Assigning also frees the previous iteration's record, so that cost is in the time.
    c = Make(s, which);
    benchmark::DoNotOptimize(c);
  }
  if (c) Report(state, *c);
}

// Applying the record and reverting it, as an undo and redo.
void TagChangeApplyRevert(benchmark::State& state, Case which) {
  Session s = SessionFor(which);
  const std::optional<Change> c = Make(s, which);
  for (auto _ : state) {
    // Reverting puts the session back, so the same record fits again in the next iteration; a
    // failed apply skips the revert.
    if (!ApplyChange(s, *c) || !RevertChange(s, *c)) state.SkipWithError("the record did not fit");
  }
  Report(state, *c);
}

BENCHMARK_CAPTURE(TagChangeRecord, new_name_on_all, kNewNameOnAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TagChangeRecord, first_on_every_7th, kFirstOnEverySeventh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TagChangeRecord, remove_from_all, kRemoveFromAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TagChangeApplyRevert, new_name_on_all, kNewNameOnAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TagChangeApplyRevert, first_on_every_7th, kFirstOnEverySeventh)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TagChangeApplyRevert, remove_from_all, kRemoveFromAll)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brivo
