// SPDX-License-Identifier: MIT
#include "core/model/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "core/settings.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

using OrderingTest = testing::CoreTest;

using testing::MakeEntry;

// Checks how a session's entries are sorted and how the rows of a view get their intervals, sum,
// count and average. Sorting is driven by SortColumn and SortState, which both EntryBefore and
// SortEntries depend on; state 0 sorts ascending and 1 descending. View rows are gathered by
// BeginViewRows and then one CollectViewRow per row in display order, with a ViewCollector
// carrying the previous day between calls. The final test changes the entries step by step and
// compares the remembered tag intervals with ones computed from nothing.
std::vector<std::string> Subjects(const Session& s) {
  std::vector<std::string> out;
  for (const Entry& e : testing::Entries(s)) out.push_back(e.subject);
  return out;
}

using Names = std::vector<std::string>;

TEST_F(OrderingTest, EntryWithoutTimeComesFirstOnItsDateAscendingAndLastDescending) {
  s.AppendEntry(MakeEntry(20240619, "timed", 0, {}, 8 * 60));
  s.AppendEntry(MakeEntry(20240619, "untimed"));
  s.AppendEntry(MakeEntry(20240619, "also untimed", 0, {}, 1440));  // 1440 counts as no time
  s.AppendEntry(MakeEntry(20240618, "day before", 0, {}, 23 * 60));
  s.AppendEntry(MakeEntry(20240619, "early", 0, {}, 7 * 60));

  // Leaves the date column set to sort descending next time, which is why the single click below
  // reverses the dates.
  SortByDate(s);
  EXPECT_EQ(Subjects(s), (Names{"day before", "untimed", "also untimed", "early", "timed"}));
  EXPECT_EQ(s.IntervalsShown, 1);

  SortByColumn(s, 1);  // descending; the two untimed entries keep their order
  EXPECT_EQ(Subjects(s), (Names{"timed", "early", "untimed", "also untimed", "day before"}));
  EXPECT_EQ(s.IntervalsShown, 0);
}

// A descending sort is not the ascending result read backwards: the two entries named "a" keep
// date order in both directions, with number 2 ahead of 5. Reversing the list would swap them.
TEST_F(OrderingTest, SubjectsSortStablyInByteOrder) {
  s.AppendEntry(MakeEntry(20240601, "b", 1));
  s.AppendEntry(MakeEntry(20240602, "a", 2));
  s.AppendEntry(MakeEntry(20240603, "\xC3\xA9t\xC3\xA9", 3));  // "été": bytes above 0x7F sort last
  s.AppendEntry(MakeEntry(20240604, "B", 4));                  // upper case before lower case
  s.AppendEntry(MakeEntry(20240605, "a", 5));
  SortByDate(s);

  SortByColumn(s, 3);
  EXPECT_EQ(Subjects(s), (Names{"B", "a", "a", "b", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_EQ(s.EntryList[1].number, 2);  // equal subjects keep date order
  EXPECT_EQ(s.EntryList[2].number, 5);
  EXPECT_EQ(s.IntervalsShown, 0);

  SortByColumn(s, 3);
  EXPECT_EQ(Subjects(s), (Names{"\xC3\xA9t\xC3\xA9", "b", "a", "a", "B"}));
  EXPECT_EQ(s.EntryList[2].number, 2);
  EXPECT_EQ(s.EntryList[3].number, 5);
}

// The subjects agree in their first 2000 bytes and differ only in the last one, so a comparison
// that stops at a prefix would see a tie and leave "b" in front.
TEST_F(OrderingTest, LongSubjectsCompareWhole) {
  const std::string common(2000, 'x');
  s.AppendEntry(MakeEntry(20240601, common + "b"));
  s.AppendEntry(MakeEntry(20240602, common + "a"));
  SortByColumn(s, 3);
  EXPECT_EQ(s.EntryList.Get(0).subject.back(), 'a');
}

// Numbers compare as signed values, so -1 comes before 3. The two threes stay in date order
// whichever way the column is sorted.
TEST_F(OrderingTest, NumbersSortStablyBothWays) {
  s.AppendEntry(MakeEntry(20240601, "first three", 3));
  s.AppendEntry(MakeEntry(20240602, "minus one", -1));
  s.AppendEntry(MakeEntry(20240603, "second three", 3));
  SortByDate(s);

  SortByColumn(s, 4);
  EXPECT_EQ(Subjects(s), (Names{"minus one", "first three", "second three"}));
  SortByColumn(s, 4);
  EXPECT_EQ(Subjects(s), (Names{"first three", "second three", "minus one"}));
}

TEST_F(OrderingTest, HeaderClicksAlternateDirectionAndIntervals) {
  s.AppendEntry(MakeEntry(20240601, "b", 2));
  s.AppendEntry(MakeEntry(20240602, "c", 1));
  s.AppendEntry(MakeEntry(20240603, "a", 3));
  SortByDate(s);

  // The clicks form one sequence, since each starts from the order and sort states left by those
  // before it. Moving or inserting a line changes what the later ones must expect. Each column
  // remembers its own direction, so the first click on Subj is ascending whatever Date did before.
  struct Click {
    int column;
    Names order;
    int intervalsShown;
  };
  // One click a line: formatted, the notes would end up beside other clicks.
  // clang-format off
  const std::vector<Click> clicks = {
      {1, {"a", "c", "b"}, 0},  // Date after SortByDate: descending
      {1, {"b", "c", "a"}, 1},  // and back
      {1, {"a", "c", "b"}, 0},
      {2, {"b", "c", "a"}, 1},  // Ival: always ascending by date
      {2, {"b", "c", "a"}, 1},
      {1, {"a", "c", "b"}, 0},  // Ival left Date's next sort descending
      {3, {"a", "b", "c"}, 0},  // Subj: ascending first
      {3, {"c", "b", "a"}, 0},
      {3, {"a", "b", "c"}, 0},
      {4, {"c", "b", "a"}, 0},  // Num ascending: 1, 2, 3
      {4, {"a", "b", "c"}, 0},
  };
  // clang-format on
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    SortByColumn(s, clicks[i].column);
    EXPECT_EQ(Subjects(s), clicks[i].order) << "click " << i;
    EXPECT_EQ(s.IntervalsShown, clicks[i].intervalsShown) << "click " << i;
  }

  const auto before = Subjects(s);
  const int column = s.SortColumn;
  // Columns outside 1 to 4 are ignored altogether: neither the order nor SortColumn, still 4 from
  // the last click, may change.
  SortByColumn(s, 0);
  SortByColumn(s, 5);
  EXPECT_EQ(Subjects(s), before);
  EXPECT_EQ(s.SortColumn, column);
}

// A header click can also be made in three calls: settings, sort, toggle. The toggle has to come
// last, because SortEntries reads SortState for the current direction; flipping it earlier would
// sort Num descending here and leave "x" in front.
TEST_F(OrderingTest, StepwiseSortMatchesWholeSort) {
  s.AppendEntry(MakeEntry(20240601, "x", 2));
  s.AppendEntry(MakeEntry(20240602, "y", 1));
  SortByDate(s);
  SortByColumnSettings(s, 4);
  EXPECT_EQ(s.SortColumn, 4);
  EXPECT_EQ(s.IntervalsShown, 0);
  EXPECT_EQ(Subjects(s), (Names{"x", "y"}));  // nothing moves before the sort step
  SortEntries(s);
  EXPECT_EQ(Subjects(s), (Names{"y", "x"}));
  EXPECT_EQ(s.SortState[4], 0);
  SortByColumnToggle(s);
  EXPECT_EQ(s.SortState[4], 1);
}

TEST_F(OrderingTest, AnotherSortColumnLeavesTheOrder) {
  s.AppendEntry(MakeEntry(20240602, "later", 1));
  s.AppendEntry(MakeEntry(20240601, "earlier", 2));
  // With column 2 set directly, EntryBefore calls no entry smaller than another, so the stable
  // sort moves nothing. The date order that a click on Ival gives therefore can't come from
  // SortEntries with SortColumn left at 2.
  s.SortColumn = 2;
  SortEntries(s);
  EXPECT_EQ(Subjects(s), (Names{"later", "earlier"}));
  EXPECT_FALSE(EntryBefore(s, s.View(0), s.View(1)));
  EXPECT_FALSE(EntryBefore(s, s.View(1), s.View(0)));
}

// The key-based sorts must give exactly what a stable sort of the entries themselves gives.
TEST_F(OrderingTest, ShuffledEntriesSortLikeAStableSortOfEntries) {
  // A fixed seed gives the same generator output on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  // Several subjects share their first eight bytes, and "abc" differs from "abc\0d" only from an
  // embedded NUL on. A sort key of fixed size, or one that ends at a NUL, would take such pairs
  // for equal. The explicit length 5 is needed because the constructor would otherwise stop at the
  // NUL.
  const std::string subjects[] = {"",
                                  "a",
                                  "b",
                                  "B",
                                  "abcdefgh",
                                  "abcdefghi",
                                  "abcdefgh\x01",
                                  std::string("abc\0d", 5),
                                  "abc",
                                  "\xC3\xA9t\xC3\xA9",
                                  "\xFF"};
  // The extremes break a comparison done by subtracting or negating, both of which overflow int.
  // The smallest value is written as a difference because 2147483648 does not fit an int literal.
  const int numbers[] = {0, 1, -1, 3, 2147483647, -2147483647 - 1};
  // kNoTime and 1440 both mean no time and must tie, while 0 is midnight, a real time that sorts
  // after them when ascending.
  const int times[] = {kNoTime, 1440, 0, 1439, 720};
  // Each entry's only tag is its append position i, which makes it identifiable after sorting even
  // when date, time, subject and number are all equal.
  auto fill = [&](bool negativeTime) {
    s.EntryList.clear();
    for (int i = 0; i < 3000; ++i) {
      // Indexes 0, 1000 and 2000 get the date key 10101, and 500, 1500 and 2500 get 40001231, far
      // outside the other years. The rest fall in 2020 to 2022 on days 1 to 28, valid in every
      // month. That is 1008 possible dates for 2994 entries, so equal dates are certain.
      const int date = i % 500 == 0
                           ? (i % 1000 == 0 ? 10101 : 40001231)
                           : MakeDateKey(2020 + static_cast<int>(rng() % 3), 1 + static_cast<int>(rng() % 12),
                                         1 + static_cast<int>(rng() % 28));
      const int time = rng() % 2 ? times[rng() % 5] : static_cast<int>(rng() % kMinutesPerDay);
      // Three quarters of the numbers lie between -3 and 3, which makes many ties; the others come
      // from the list of extremes.
      const int number = rng() % 4 ? static_cast<int>(rng() % 7) - 3 : numbers[rng() % 6];
      s.AppendEntry(MakeEntry(date, subjects[rng() % 11], number, {i}, time));
    }
    if (negativeTime) s.EntryList[17].time = -5;  // not a stored value, but still ordered
  };
  for (bool negativeTime : {false, true}) {
    fill(negativeTime);
    for (int column : {1, 3, 4}) {
      for (int state : {0, 1}) {
        // Column and direction are set directly, without a click, so nothing toggles between the
        // two sorts. They must be in place before stable_sort runs, because EntryBefore reads them
        // from the session.
        s.SortColumn = column;
        s.SortState[column] = state;
        // Copied before SortEntries changes the order: a stable sort keeps ties as it found them,
        // so both sorts have to start from the same sequence.
        std::vector<Entry> expected = testing::Entries(s);
        std::stable_sort(expected.begin(), expected.end(),
                         [this](const Entry& a, const Entry& b) { return EntryBefore(s, a, b); });
        SortEntries(s);
        ASSERT_EQ(s.EntryList.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
          // Comparing the tags checks the exact position of each entry; comparing sort fields
          // would miss two tied entries that changed places.
          ASSERT_EQ(s.EntryList.Get(i).tags, expected[i].tags)
              << "column " << column << " state " << state << " negative time " << negativeTime;
        }
        // Gives the next combination an unsorted start; without it most sorts would begin with the
        // ordered result of the previous one.
        std::shuffle(s.EntryList.begin(), s.EntryList.end(), rng);
      }
    }
  }
}

// The sort keeps positions in the days while it runs; a day that does not follow from its
// date must come through as it was.
TEST_F(OrderingTest, EveryFieldComesThroughTheSort) {
  for (int i = 0; i < 100; ++i) {
    Entry e = MakeEntry(MakeDateKey(2024, 1 + (i * 7) % 12, 1 + i % 28), std::to_string(i), i % 5, {}, i);
    // Ten entries, 3, 13 and so on up to 93, get a negative day unrelated to their date. Working
    // the day out again from the date after sorting would lose these values.
    if (i % 10 == 3) e.day = -i;  // not its date's day
    e.tagInterval = 1000 + i;
    s.AppendEntry(e);
  }
  const std::vector<Entry> before = testing::Entries(s);
  for (int column : {1, 4}) {
    s.SortColumn = column;
    SortEntries(s);
    for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
      // The subject holds the entry's original index, so it leads back to the copy made before
      // sorting, whatever the order is now.
      const Entry& was = before[static_cast<std::size_t>(std::stoi(std::string(s.Subject(i))))];
      EXPECT_EQ(s.EntryList[i].day, was.day);
      EXPECT_EQ(s.EntryList[i].tagInterval, was.tagInterval);
      EXPECT_EQ(s.EntryList[i].date, was.date);
    }
  }
}

// Only the first tag counts. Entry "3" is 7 days after "1", both led by a; "4" is 5 days after
// "2", both led by b. "5 same day" gets 20 - 17 = 3, because neither the entry led by index 0 nor
// entry "4", where a comes second, counts as a use of a.
TEST_F(OrderingTest, TagIntervalsFollowTheFirstTag) {
  const int a = s.FindOrAddTag("a"), b = s.FindOrAddTag("b");
  s.AppendEntry(MakeEntry(20240610, "1", 0, {a, b}));
  s.AppendEntry(MakeEntry(20240615, "2", 0, {b}));
  s.AppendEntry(MakeEntry(20240617, "3", 0, {a}));
  s.AppendEntry(MakeEntry(20240618, "no tags"));
  s.AppendEntry(MakeEntry(20240619, "no-tag index first", 0, {0, a}));
  s.AppendEntry(MakeEntry(20240620, "4", 0, {b, a}));
  s.AppendEntry(MakeEntry(20240620, "5 same day", 0, {a}));
  // A value that no entry should end up with, so that one the computation skips shows up as 99,
  // including those that must be reset to -1.
  for (EntryRecord& e : s.EntryList) e.tagInterval = 99;

  ComputeTagIntervals(s);
  std::vector<int> got;
  for (const Entry& e : testing::Entries(s)) got.push_back(e.tagInterval);
  EXPECT_EQ(got, (std::vector<int>{-1, -1, 7, -1, -1, 5, 3}));
}

TEST_F(OrderingTest, CollectedRowsCountNumbersByNumCount) {
  s.AppendEntry(MakeEntry(20240601, "", 0));
  s.AppendEntry(MakeEntry(20240605, "", 4));
  s.AppendEntry(MakeEntry(20240612, "", 8));

  struct Case {
    int numCount;
    int viewCount;
  };
  for (const Case c : {Case{1, 2}, Case{0, 3}}) {
    s.options.NumCount = c.numCount;
    // Stale contents that BeginViewRows has to clear; otherwise 7 would stay in the index and the
    // sum would come to 17.
    s.ViewIndex = {7};
    s.ViewSum = 5;
    // A fresh collector for each pass, because it remembers the day of the last collected row. A
    // reused one would measure the first row against the previous pass.
    ViewCollector collector;
    BeginViewRows(s, collector);
    for (int i = 0; i < 3; ++i) CollectViewRow(s, collector, i, -1);
    EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.ViewSum, 12);
    EXPECT_EQ(s.ViewCount, c.viewCount);
  }
  EXPECT_EQ(s.EntryList[0].viewInterval, -1);
  EXPECT_EQ(s.EntryList[1].viewInterval, 4);
  EXPECT_EQ(s.EntryList[2].viewInterval, 7);

  // A rebuild of the same rows: first value 0, totals untouched.
  s.ViewSum = 100;
  s.ViewCount = 9;
  ViewCollector rebuild{.previousDay = 0, .countTotals = false};
  BeginViewRows(s, rebuild);
  CollectViewRow(s, rebuild, 2, 0);
  // Intervals follow the order of collection, not of dates: June 1 after June 12 gives -11.
  CollectViewRow(s, rebuild, 0, 0);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{2, 0}));
  EXPECT_EQ(s.EntryList[2].viewInterval, 0);
  EXPECT_EQ(s.EntryList[0].viewInterval, -11);
  EXPECT_EQ(s.ViewSum, 100);
  EXPECT_EQ(s.ViewCount, 9);
}

// Three times 2147483647 is 6442450941, more than 32 bits hold, so the sum must be added up in a
// wider type. The LL suffix keeps the expected product from overflowing as well.
TEST_F(OrderingTest, ViewSumDoesNotOverflow) {
  for (int i = 0; i < 3; ++i) s.AppendEntry(MakeEntry(20240601 + i, "", 2147483647));
  ViewCollector collector;
  BeginViewRows(s, collector);
  for (int i = 0; i < 3; ++i) CollectViewRow(s, collector, i, -1);
  EXPECT_EQ(s.ViewSum, 3LL * 2147483647);
}

// Before removal the sum is 12 and the intervals are -1, 2, 3, 4. Taking out row 1 subtracts its 2
// and gives row 2 the interval 2 + 3 = 5. The entry itself stays in the list and keeps its old
// interval, which is why four values are still compared.
TEST_F(OrderingTest, RemovingARowKeepsTotalsAndIntervals) {
  // Rows on days 1, 3, 6, 10 of June with numbers 0, 2, 4, 6.
  const int days[] = {1, 3, 6, 10};
  struct Case {
    int numCount;
    int row;
    int sum;
    int count;
    std::vector<int> intervals;  // of the four rows afterwards
  };
  const std::vector<Case> cases = {
      {1, 0, 12, 3, {-1, -1, 3, 4}},  // first row: the next row becomes the first
      {1, 1, 10, 2, {-1, 2, 5, 4}},   // a middle row: the next interval spans both gaps
      {1, 3, 6, 2, {-1, 2, 3, 4}},    // the last row: no following row
      {0, 0, 12, 3, {-1, -1, 3, 4}},  // a zero still counts when NumCount is off
  };
  for (const Case& c : cases) {
    s = Session{};
    s.options.NumCount = c.numCount;
    for (int i = 0; i < 4; ++i) s.AppendEntry(MakeEntry(20240600 + days[i], "", 2 * i));
    ViewCollector collector;
    BeginViewRows(s, collector);
    for (int i = 0; i < 4; ++i) CollectViewRow(s, collector, i, -1);
    RemoveViewRowStats(s, c.row);
    EXPECT_EQ(s.ViewSum, c.sum) << "row " << c.row;
    EXPECT_EQ(s.ViewCount, c.count) << "row " << c.row;
    std::vector<int> got;
    for (const Entry& e : testing::Entries(s)) got.push_back(e.viewInterval);
    EXPECT_EQ(got, c.intervals) << "row " << c.row;
  }
  // One past the last row and a negative row must both do nothing; the sum of 12 is what the last
  // case left.
  RemoveViewRowStats(s, 4);
  RemoveViewRowStats(s, -1);
  EXPECT_EQ(s.ViewSum, 12);
}

TEST_F(OrderingTest, ViewAverageOnlyForFilteredViewsOfTwoRows) {
  s.AppendEntry(MakeEntry(20240601, ""));
  s.AppendEntry(MakeEntry(20240605, ""));
  s.AppendEntry(MakeEntry(20240612, ""));
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {0, 1, 2};
  EXPECT_EQ(ComputeViewAverage(s), "5");  // 11 days / 2 gaps
  EXPECT_EQ(s.ViewAverage, 5);

  struct Case {
    ViewKind viewMode;
    std::vector<int> rows;
    int intervalsShown;
  };
  // Each case breaks a single condition for an average and meets the others. The result is then
  // the plain column title, and ViewAverage keeps the 5 computed above instead of being cleared.
  const std::vector<Case> kept = {
      {ViewKind::Filter, {1}, 1},     // one row
      {ViewKind::Filter, {0, 2}, 0},  // intervals hidden
      {ViewKind::All, {0, 2}, 1},     // all entries
      {ViewKind::Next, {0, 2}, 1},    // the Next view
  };
  for (const Case& c : kept) {
    s.ViewMode = c.viewMode;
    s.ViewIndex = c.rows;
    s.IntervalsShown = c.intervalsShown;
    EXPECT_EQ(ComputeViewAverage(s), "Ival");
    EXPECT_EQ(s.ViewAverage, 5);
  }
  s.ViewMode = ViewKind::ActionTag;
  // June 5 to June 12 is 7 days over one gap. A view by tag gets an average just as a filter view
  // does.
  s.ViewIndex = {1, 2};
  s.IntervalsShown = 1;
  EXPECT_EQ(ComputeViewAverage(s), "7");
}

// The intervals and the date order a store remembers: after entries added at the end only
// theirs are worked out, after any other change all again, and either way as from scratch.
TEST_F(OrderingTest, KnownIntervalsAndDateOrderFollowEveryChange) {
  std::mt19937 random(7);
  // Works on a copy and sets the number of known intervals to 0, which forces a full computation.
  // The session under test keeps what it remembers, so the comparison doesn't disturb later
  // rounds.
  const auto intervals = [](const Session& from) {
    Session fresh = from;
    fresh.EntryList.KnowIntervals(0);
    ComputeTagIntervals(fresh);
    std::vector<int> out;
    for (const EntryRecord& r : fresh.EntryList) out.push_back(r.tagInterval);
    return out;
  };
  // Reads the stored intervals as they are, without computing anything.
  const auto shown = [](const Session& from) {
    std::vector<int> out;
    for (const EntryRecord& r : from.EntryList) out.push_back(r.tagInterval);
    return out;
  };
  for (int i = 0; i < 40; ++i)
    testing::AddEntry(s, 20240101 + i % 28, "e", 0, {random() % 2 ? "a" : "b", "c"});
  // The 40 dates run through January 1 to 28 and then start again at January 1, so the entries are
  // not yet in order.
  SortByDate(s);
  ComputeTagIntervals(s);
  EXPECT_TRUE(InDateOrder(s.EntryList));
  for (int round = 0; round < 20; ++round) {
    const int day = 20240201 + round;
    switch (round % 4) {
      case 0:  // added at the end, in order
        // Rounds 0, 8 and 16 bring in a tag that did not exist when the intervals were last
        // computed; rounds 4 and 12 use the known tag "a".
        testing::AddEntry(s, day, "end", 0, {round % 8 ? "a" : "new" + std::to_string(round)});
        break;
      case 1:  // added at the end, out of order
        testing::AddEntry(s, 20240102, "early", 0, {"b"});
        // The remembered date order must be given up as soon as an entry from January 2 lands
        // behind later ones.
        EXPECT_FALSE(InDateOrder(s.EntryList));
        SortByDate(s);
        break;
      case 2:  // one in the middle changed
        // Until the first such change "c" was only ever a second tag. Putting it first alters this
        // entry's interval and can alter those of later entries, so computing only the entries at
        // the end would leave old values.
        s.EntryList.SetTags(5, std::vector<int>{s.FindOrAddTag("c")});
        break;
      default:  // sorted by another column and back
        // Entries on the same date can come back in a different order after the detour by subject,
        // so intervals remembered by position may no longer fit even though the dates are in order
        // again.
        SortByColumn(s, 3);
        SortByDate(s);
        break;
    }
    ComputeTagIntervals(s);
    EXPECT_TRUE(InDateOrder(s.EntryList)) << round;
    EXPECT_EQ(shown(s), intervals(s)) << round;
  }
}

}  // namespace
}  // namespace brivo
