#include <gtest/gtest.h>

#include "core/calendar.h"
#include "core/session.h"
#include "support/fakes.h"

namespace brivo {
namespace {

using StoreTest = testing::CoreTest;

TEST_F(StoreTest, ClearStoreLeavesOnlyTheReservedTag) {
  AppendEntry(Entry{});
  FindOrAddTag("x");
  ClearStore();
  EXPECT_TRUE(store.EntryList.empty());
  ASSERT_EQ(store.TagNames.size(), 1u);
  EXPECT_EQ(store.TagNames[0], "\t");
  ASSERT_EQ(store.TagMap.size(), 1u);
  EXPECT_EQ(store.TagMap.begin()->first, "\t");
  EXPECT_EQ(store.TagMap.begin()->second, 0);
}

TEST_F(StoreTest, FindOrAddTagRegistersNewNamesOnce) {
  EXPECT_EQ(FindOrAddTag("run"), 1);
  EXPECT_EQ(FindOrAddTag("run"), 1);
  EXPECT_EQ(FindOrAddTag("swim"), 2);
  EXPECT_EQ(FindOrAddTag("Run"), 3);  // names are case-sensitive
  EXPECT_EQ(FindOrAddTag(""), 0);
  EXPECT_EQ(store.TagNames.size(), 4u);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(store.TagMap.at(store.TagNames[i]), i);
}

TEST_F(StoreTest, RowsOfEachViewKind) {
  // An empty log still has the end row.
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(EntryOfRow(0), -1);
  EXPECT_TRUE(IsEndRow(0));

  for (int i = 0; i < 3; ++i) AppendEntry(Entry{});
  EXPECT_EQ(RowCount(), 4);
  EXPECT_EQ(EntryOfRow(2), 2);
  EXPECT_EQ(EntryOfRow(3), -1);
  EXPECT_EQ(EntryOfRow(-1), -1);

  store.ViewMode = kViewFilter;  // an empty filtered view: only the end row
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(EntryOfRow(0), -1);
  store.ViewIndex = {2};
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(EntryOfRow(0), 2);
  EXPECT_TRUE(IsEndRow(1));

  store.ViewMode = kViewNext;
  store.NextList.resize(5);
  EXPECT_EQ(RowCount(), 5);
  EXPECT_EQ(EntryOfRow(0), -1);
  EXPECT_FALSE(IsEndRow(5));
}

TEST_F(StoreTest, EraseEntryShiftsLaterEntries) {
  for (int i = 0; i < 3; ++i) {
    Entry e;
    e.number = i;
    AppendEntry(e);
  }
  EraseEntry(1);
  ASSERT_EQ(store.EntryList.size(), 2u);
  EXPECT_EQ(store.EntryList[1].number, 2);
}

TEST_F(StoreTest, RefreshTodayReadsTheClockHook) {
  SetNow(testing::MakeTime(2012, 6, 22, 8, 15));
  EXPECT_EQ(store.Today, 734676);
  EXPECT_EQ(store.Now.hour, 8);
  EXPECT_EQ(store.Now.minute, 15);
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
