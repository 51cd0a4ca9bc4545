#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/session.h"
#include "support/fakes.h"

namespace brivo {
namespace {

using StoreTest = testing::CoreTest;

TEST_F(StoreTest, ClearStoreLeavesOnlyTheReservedTag) {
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

TEST_F(StoreTest, FindOrAddTagRegistersNewNamesOnce) {
  EXPECT_EQ(s.FindOrAddTag("run"), 1);
  EXPECT_EQ(s.FindOrAddTag("run"), 1);
  EXPECT_EQ(s.FindOrAddTag("swim"), 2);
  EXPECT_EQ(s.FindOrAddTag("Run"), 3);  // names are case-sensitive
  EXPECT_EQ(s.FindOrAddTag(""), 0);
  EXPECT_EQ(s.TagNames.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(s.TagMap.at(s.TagNames[i]), i);
}

TEST_F(StoreTest, RowsOfEachViewKind) {
  // An empty log still has the end row.
  EXPECT_EQ(s.RowCount(), 1);
  EXPECT_EQ(s.EntryOfRow(0), -1);
  EXPECT_TRUE(s.IsEndRow(0));

  for (int i = 0; i < 3; ++i) s.AppendEntry(Entry{});
  EXPECT_EQ(s.RowCount(), 4);
  EXPECT_EQ(s.EntryOfRow(2), 2);
  EXPECT_EQ(s.EntryOfRow(3), -1);
  EXPECT_EQ(s.EntryOfRow(-1), -1);

  s.ViewMode = kViewFilter;  // an empty filtered view: only the end row
  EXPECT_EQ(s.RowCount(), 1);
  EXPECT_EQ(s.EntryOfRow(0), -1);
  s.ViewIndex = {2};
  EXPECT_EQ(s.RowCount(), 2);
  EXPECT_EQ(s.EntryOfRow(0), 2);
  EXPECT_TRUE(s.IsEndRow(1));

  s.ViewMode = kViewNext;
  s.NextList.resize(5);
  EXPECT_EQ(s.RowCount(), 5);
  EXPECT_EQ(s.EntryOfRow(0), -1);
  EXPECT_FALSE(s.IsEndRow(5));
}

TEST_F(StoreTest, EraseEntryShiftsLaterEntries) {
  for (int i = 0; i < 3; ++i) {
    Entry e;
    e.number = i;
    s.AppendEntry(e);
  }
  s.EraseEntry(1);
  ASSERT_EQ(s.EntryList.size(), 2u);
  EXPECT_EQ(s.EntryList[1].number, 2);
}

TEST_F(StoreTest, RefreshTodayReadsTheClockHook) {
  SetNow(testing::MakeTime(2012, 6, 22, 8, 15));
  EXPECT_EQ(s.Today, 734676);
  EXPECT_EQ(s.Now.hour, 8);
  EXPECT_EQ(s.Now.minute, 15);
}

TEST_F(StoreTest, EntryCopiesAreIndependent) {
  Entry a;
  a.subject = "x";
  a.tags = {1, 2};
  Entry b = a;
  b.subject += "y";
  b.tags.push_back(3);
  EXPECT_EQ(a.subject, "x");
  EXPECT_EQ(a.tags.size(), 2u);
}

}  // namespace
}  // namespace brivo
