// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/calendar.h"
#include "core/log/logfile.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/celltext.h"
#include "core/rules/matching.h"
#include "core/rules/nextlist.h"
#include "core/views.h"
#include "support/fakes.h"

namespace brivo {
namespace {

using SessionTest = testing::CoreTest;

// The reserved tag is the tab at index 0. It has to survive in both TagNames and TagMap, since one
// maps index to name and the other name to index.
TEST_F(SessionTest, ClearLogLeavesOnlyTheReservedTag) {
  s.AppendEntry(Entry{});
  s.FindOrAddTag("x");
  s.ClearLog();
  EXPECT_TRUE(s.EntryList.empty());
  ASSERT_EQ(s.TagNames.size(), 1u);
  EXPECT_EQ(s.TagNames[0], "\t");
  ASSERT_EQ(s.TagMap.size(), 1u);
  EXPECT_EQ(s.TagMap.begin()->first, "\t");
  EXPECT_EQ(s.TagMap.begin()->second, 0);
}

TEST_F(SessionTest, FindOrAddTagRegistersNewNamesOnce) {
  EXPECT_EQ(s.FindOrAddTag("run"), 1);
  EXPECT_EQ(s.FindOrAddTag("run"), 1);
  EXPECT_EQ(s.FindOrAddTag("swim"), 2);
  EXPECT_EQ(s.FindOrAddTag("Run"), 3);  // names are case-sensitive
  // The empty name yields the reserved index 0 and registers nothing, so four names remain: the
  // tab, run, swim and Run.
  EXPECT_EQ(s.FindOrAddTag(""), 0);
  EXPECT_EQ(s.TagNames.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.TagMap.at(s.TagNames[i]), i);
}

// In the All and Filter views the row count is the number of entries shown plus one end row, and
// the end row has no entry (-1). The Next view has exactly as many rows as its list.
TEST_F(SessionTest, RowsOfEachViewKind) {
  // An empty log still has the end row.
  EXPECT_EQ(s.RowCount(), 1);
  EXPECT_EQ(s.EntryOfRow(0), -1);
  EXPECT_TRUE(s.IsEndRow(0));

  for (int i = 0; i < 3; ++i) s.AppendEntry(Entry{});
  EXPECT_EQ(s.RowCount(), 4);
  EXPECT_EQ(s.EntryOfRow(2), 2);
  EXPECT_EQ(s.EntryOfRow(3), -1);
  EXPECT_EQ(s.EntryOfRow(-1), -1);

  s.ViewMode = ViewKind::Filter;  // an empty filtered view: only the end row
  EXPECT_EQ(s.RowCount(), 1);
  EXPECT_EQ(s.EntryOfRow(0), -1);
  // ViewIndex holds indexes into EntryList, so row 0 of the view is entry 2 and row 1 is the end
  // row.
  s.ViewIndex = {2};
  EXPECT_EQ(s.RowCount(), 2);
  EXPECT_EQ(s.EntryOfRow(0), 2);
  EXPECT_TRUE(s.IsEndRow(1));

  s.ViewMode = ViewKind::Next;
  s.NextList.resize(5);
  EXPECT_EQ(s.RowCount(), 5);
  EXPECT_EQ(s.EntryOfRow(0), -1);
  // Five items fill rows 0 to 4 with no end row after them, so row 5 is merely out of range.
  EXPECT_FALSE(s.IsEndRow(5));
}

TEST_F(SessionTest, EraseEntryShiftsLaterEntries) {
  for (int i = 0; i < 3; ++i) {
    Entry e;
    // The number records each entry's original position: after entry 1 is erased, index 1 must
    // hold the entry numbered 2.
    e.number = i;
    s.AppendEntry(e);
  }
  s.EraseEntry(1);
  ASSERT_EQ(s.EntryList.size(), 2u);
  EXPECT_EQ(s.EntryList[1].number, 2);
}

TEST_F(SessionTest, RefreshTodayReadsTheClockHook) {
  SetNow(testing::MakeTime(2012, 6, 22, 8, 15));
  // Days are counted with 1 January of year 1 as day 1: 734502 days up to the end of 2011, plus
  // 174 for 22 June 2012.
  EXPECT_EQ(s.Today, 734676);
  EXPECT_EQ(s.Now.hour, 8);
  EXPECT_EQ(s.Now.minute, 15);
}

TEST_F(SessionTest, EntryCopiesAreIndependent) {
  Entry a;
  a.subject = "x";
  a.tags = {1, 2};
  Entry b = a;
  b.subject += "y";
  b.tags.push_back(3);
  EXPECT_EQ(a.subject, "x");
  EXPECT_EQ(a.tags.size(), 2u);
}

// Nothing of one open log reaches another: each session has its entries, tags, view,
// options and file.
TEST_F(SessionTest, TwoSessionsInOneProcessStayApart) {
  const std::filesystem::path data = TestData() / "log";
  const std::string firstFile = (TempDir() / "first.txt").string();
  const std::string secondFile = (TempDir() / "second.txt").string();
  // The logs are copied to the temporary folder because the test later saves over the first one,
  // which must not alter the test data.
  WriteFile(firstFile, ReadFile(data / "saved.txt"));
  WriteFile(secondFile, ReadFile(data / "messy.txt"));

  Session first = NewSession();
  Session second = NewSession();
  first.RefreshToday();
  second.RefreshToday();
  ASSERT_TRUE(LoadLogFile(first, firstFile));
  ASSERT_TRUE(LoadLogFile(second, secondFile));
  SortByDate(first);
  SortByDate(second);
  ComputeTagIntervals(first);
  ComputeTagIntervals(second);
  // The snapshot is taken after loading, sorting and computing intervals, so any later difference
  // can only come from the work on the first session.
  const Session secondBefore = second;
  // Joins the text of columns 1 to 4 for every row, end row included. The separator keeps "ab",
  // "c" distinct from "a", "bc".
  const auto cells = [](const Session& x) {
    std::string all;
    for (int row = 0; row < x.RowCount(); ++row)
      for (int column = 1; column <= 4; ++column) all += CellText(x, row, column) + "|";
    return all;
  };
  const std::string secondCells = cells(second);
  const std::string secondBytes = ReadFile(secondFile);

  // Everything a user can change in the first one.
  first.options.DayCount = 0;
  first.options.WDay = "SoMoDiMiDoFrSa";
  first.FindOrAddTag("only in the first");
  first.EntryList.SetSubject(0, "changed");
  // Entry 0 was changed and entry 1 is now removed, so the first log needs at least two entries.
  first.EraseEntry(1);
  FilterCriteria c;
  c.pattern = "a";
  BuildView(first, c, false);
  BuildNextList(first, first.Today, 0);
  first.ViewMode = ViewKind::Next;
  ASSERT_TRUE(SaveLogFile(first, firstFile, false));

  EXPECT_EQ(second.EntryList.size(), secondBefore.EntryList.size());
  EXPECT_EQ(second.TagNames, secondBefore.TagNames);
  // The view and options are compared with fixed defaults, each different from what the first
  // session was just given: Next against All, a DayCount of 0 against 1.
  EXPECT_EQ(second.ViewMode, ViewKind::All);
  EXPECT_TRUE(second.ViewIndex.empty());
  EXPECT_TRUE(second.NextList.empty());
  EXPECT_EQ(second.options.DayCount, 1);
  EXPECT_EQ(second.options.WDay, kDefaultWDay);
  EXPECT_EQ(second.CurrentFile, secondFile);
  // The cells are computed afresh and compared with text taken before the changes, which also
  // catches shared state that affects only the display.
  EXPECT_EQ(cells(second), secondCells);
  EXPECT_EQ(ReadFile(secondFile), secondBytes);
  // The two logs must also show different text, or the equality above could hold even if the
  // sessions were mixed up.
  EXPECT_NE(cells(first), secondCells);
}

}  // namespace
}  // namespace brivo
