// SPDX-License-Identifier: MIT
#include "core/model/entries.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "core/base/calendar.h"
#include "core/model/session.h"
#include "support/expectentry.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

class EntriesTest : public testing::CoreTest {
 protected:
  // The fixed date and subject keep each test down to the fields it is about; the others stay at
  // the defaults of EntryDraft.
  static EntryDraft Draft(std::vector<std::string> tags = {}, std::string subject = "s") {
    EntryDraft d;
    d.date = 20240308;
    d.subject = std::move(subject);
    d.tags = std::move(tags);
    return d;
  }
  // Uses at(), so a tag index without a name throws and fails the test instead of reading past the
  // list.
  std::vector<std::string> NamesOf(int entry) {
    std::vector<std::string> out;
    for (const int t : s.EntryList.Get(entry).tags) out.push_back(s.TagNames.at(t));
    return out;
  }
};

TEST_F(EntriesTest, AddAppendsAMarkedEntryWithItsDayAndNoIntervals) {
  // An entry already in the log makes the expected index 1 rather than 0, and lets the end of the
  // test show that its mark is left alone.
  testing::AddEntry(s, 20240101, "old");
  EntryDraft d = Draft({"Car"}, "Oil change");
  // Times count minutes from midnight, so 08:15 is 495.
  d.time = 8 * 60 + 15;
  d.number = -120;
  EXPECT_EQ(AddEntry(s, d), 1);
  ASSERT_EQ(s.EntryList.size(), 2u);
  const Entry e = s.EntryList.Get(1);
  EXPECT_EQ(e.date, 20240308);
  // The draft has no day number; the command derives it from the date.
  EXPECT_EQ(e.day, DayNumberOfKey(20240308));
  EXPECT_EQ(e.time, 8 * 60 + 15);
  EXPECT_EQ(e.subject, "Oil change");
  EXPECT_EQ(e.number, -120);
  EXPECT_EQ(NamesOf(1), std::vector<std::string>{"Car"});
  EXPECT_EQ(e.mark, kMarkSelect);
  EXPECT_EQ(e.tagInterval, 0);
  EXPECT_EQ(e.viewInterval, 0);
  EXPECT_EQ(s.EntryList[0].mark, kMarkNone);
}

TEST_F(EntriesTest, TagNamesAreLookedUpStoredOnceAndNewOnesRegisteredInOrder) {
  // B is registered before A, so the order of the indexes differs from that of the alphabet.
  const int b = s.FindOrAddTag("B"), a = s.FindOrAddTag("A");
  const int fresh = static_cast<int>(s.TagNames.size());
  // The empty name is skipped, and the second "B" and "New" are dropped. What is left keeps the
  // order of the draft: B, A, New, new.
  AddEntry(s, Draft({"B", "", "A", "New", "B", "new", "New"}));
  // The dictionary tells letter case apart: "new" is a tag of its own.
  EXPECT_EQ(s.EntryList.Get(0).tags, (std::vector<int>{b, a, fresh, fresh + 1}));
  EXPECT_EQ(s.TagNames.at(fresh), "New");
  EXPECT_EQ(s.TagNames.at(fresh + 1), "new");
  EXPECT_EQ(s.TagMap.at("New"), fresh);
  EXPECT_EQ(s.TagNames.size(), static_cast<std::size_t>(fresh + 2));
}

// A TAB or line break would split the log line; a stored name is kept byte for byte.
TEST_F(EntriesTest, SubjectAndNewTagNamesLoseTabsAndLineBreaksKnownNamesStayAsStored) {
  // Registered directly, so the name keeps its CR. The draft below must find it as it is: cleaning
  // it before the lookup would register "a b" as another tag.
  const int stored = s.FindOrAddTag("a\rb");  // a lone CR inside a line of the file
  AddEntry(s, Draft({"a\rb", "c\td", "e\nf", "\t"}, "line one\nline\ttwo\r\n"));
  const Entry e = s.EntryList.Get(0);
  // Each character is replaced by one blank, so the final CR and LF leave two and nothing is
  // trimmed.
  EXPECT_EQ(e.subject, "line one line two  ");
  EXPECT_EQ(e.tags[0], stored);
  // The reserved name of "no tag" is no name the user can give: it becomes a blank.
  EXPECT_EQ(NamesOf(0), (std::vector<std::string>{"a\rb", "c d", "e f", " "}));
  // Index 0 still belongs to the reserved name; the blank tag got an index of its own.
  EXPECT_EQ(s.TagMap.at(std::string(kNoTagName)), 0);
}

TEST_F(EntriesTest, NumbersSaturateAtTheThirtyTwoBitLimits) {
  struct Case {
    // Wider than the stored number, so a case can ask for one more than INT_MAX: 2147483648 must
    // be stored as 2147483647 and not wrap to a negative value.
    std::int64_t asked;
    int stored;
  };
  for (const Case c :
       {Case{0, 0}, Case{-7, -7}, Case{INT_MAX, INT_MAX}, Case{std::int64_t{INT_MAX} + 1, INT_MAX},
        Case{INT_MIN, INT_MIN}, Case{std::int64_t{INT_MIN} - 1, INT_MIN}, Case{INT64_MAX, INT_MAX},
        Case{INT64_MIN, INT_MIN}}) {
    EntryDraft d = Draft();
    d.number = c.asked;
    EXPECT_EQ(s.EntryList.Get(AddEntry(s, d)).number, c.stored) << c.asked;
  }
}

TEST_F(EntriesTest, ReplaceStoresEveryFieldAndLeavesTheOtherEntriesAlone) {
  testing::AddEntry(s, 20240101, "first", 1, {"X"});
  testing::AddEntry(s, 20240102, "second", 2, {"X", "Y"}, 9 * 60);
  // Set to values other than 0, so that the zeros checked after the replacement prove a reset.
  s.EntryList[1].tagInterval = 12;
  s.EntryList[1].viewInterval = 4;
  const Entry first = s.EntryList.Get(0);
  EntryDraft d = Draft({"Y"}, "changed");
  d.number = 5;
  ASSERT_TRUE(ReplaceEntry(s, 1, d));
  ASSERT_EQ(s.EntryList.size(), 2u);
  const Entry e = s.EntryList.Get(1);
  EXPECT_EQ(e.date, 20240308);
  // The draft gives no time, so the old 09:00 must go; a replacement does not merge with what was
  // there.
  EXPECT_EQ(e.time, kNoTime);
  EXPECT_EQ(e.subject, "changed");
  EXPECT_EQ(e.number, 5);
  EXPECT_EQ(NamesOf(1), std::vector<std::string>{"Y"});
  EXPECT_EQ(e.mark, kMarkSelect);
  EXPECT_EQ(e.tagInterval, 0);
  EXPECT_EQ(e.viewInterval, 0);
  EXPECT_EQ(s.EntryList.Get(0).subject, first.subject);
  EXPECT_EQ(s.EntryList.Get(0).tags, first.tags);
  EXPECT_EQ(s.EntryList[0].mark, kMarkNone);
}

TEST_F(EntriesTest, ReplaceOfAnEntryThatIsNotThereChangesNothing) {
  testing::AddEntry(s, 20240101, "only");
  // The draft below brings a new tag, so the index has to be checked before names are registered,
  // or a failed call would leave "New" behind.
  const auto names = s.TagNames;
  for (const int index : {-1, 1, 5}) {
    EXPECT_FALSE(ReplaceEntry(s, index, Draft({"New"}))) << index;
    EXPECT_EQ(s.EntryList.size(), 1u);
    EXPECT_EQ(s.EntryList.Get(0).subject, "only");
    EXPECT_EQ(s.TagNames, names);
  }
}

TEST_F(EntriesTest, DuplicateOfAnEntryEqualsItExceptMarkAndIntervals) {
  // Chosen for values that are easily lost: midnight as time 0, a negative number, and single
  // bytes above 127 in the subject and a tag, which must come through unchanged.
  testing::AddEntry(s, 40001231, "na\xefve", -30, {"caf\xe9", "B"}, 0);
  s.EntryList[0].tagInterval = 12;
  s.EntryList[0].viewInterval = 4;
  const Entry source = s.EntryList.Get(0);
  const std::size_t names = s.TagNames.size();
  // The tags go from indexes to names in the draft and back to indexes in the command. Each name
  // is found again, so the list of names does not grow.
  AddEntry(s, DraftOf(s, s.View(0)));
  ASSERT_EQ(s.EntryList.size(), 2u);
  const Entry kept = s.EntryList.Get(0);
  const Entry copy = s.EntryList.Get(1);
  for (const Entry* e : {&kept, &copy}) testing::ExpectSameLine(*e, source);
  EXPECT_EQ(kept.tagInterval, 12);
  EXPECT_EQ(kept.mark, kMarkNone);
  EXPECT_EQ(copy.mark, kMarkSelect);
  EXPECT_EQ(copy.tagInterval, 0);
  EXPECT_EQ(copy.viewInterval, 0);
  EXPECT_EQ(s.TagNames.size(), names);
}

TEST_F(EntriesTest, DraftOfLeavesOutTagIndexesWithoutAName) {
  const int a = s.FindOrAddTag("A");
  Entry e;
  // One index past the end and one below zero, so both bounds are tested.
  e.tags = {a, 99, -1};
  EXPECT_EQ(DraftOf(s, e).tags, std::vector<std::string>{"A"});
}

TEST_F(EntriesTest, NextRowSummaryShowsItsDayAndTotalOrInterval) {
  s.ViewMode = ViewKind::Next;
  s.NextList = {NextRow{0, 0, s.Today, -1, 0}, NextRow{1, 6, DayNumberOfKey(20240625), 3, 45}};
  // Row 0, which holds today's day, has no summary either, like the rows outside the list.
  for (const int row : {-1, 0, 2}) EXPECT_FALSE(NextRowSummary(s, row).has_value()) << row;
  for (const int editNext : {1, 0}) {
    // The option picks the value shown with the subject: 45 when it is on, 6 when it is off. The
    // number is 45 both ways.
    s.options.EditNext = editNext;
    const auto r = NextRowSummary(s, 1);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->date, 20240625);
    EXPECT_EQ(r->number, 45);
    EXPECT_EQ(r->subjectValue, editNext ? 45 : 6);
  }
}

TEST_F(EntriesTest, EndRowSummaryPredictsTheDateAndTruncatesTheMeanNumber) {
  testing::AddEntry(s, 20240620, "a");
  testing::AddEntry(s, 20240628, "b");
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {0, 1};
  struct Case {
    std::int64_t sum;
    int count;
    int average;
    int editNext;
    int date;
    std::int64_t number;
    std::int64_t subject;
  };
  // The date is that of the last entry plus the average in days: 28 June plus 5 is 3 July. The
  // number is sum by count, cut toward zero, so -7 / 2 gives -3, and a count of 0 gives 0. The
  // subject takes the sum with EditNext on, else the average.
  for (const Case c : {Case{0, 0, 0, 1, 20240628, 0, 0}, Case{-7, 2, 5, 1, 20240703, -3, -7},
                       Case{-7, 2, 5, 0, 20240703, -3, 5}, Case{9, 2, 4, 0, 20240702, 4, 4}}) {
    // The totals are set by hand and the entries' own numbers are 0, so the results show that the
    // summary reads these fields instead of adding up the rows.
    s.ViewSum = c.sum;
    s.ViewCount = c.count;
    s.ViewAverage = c.average;
    s.options.EditNext = c.editNext;
    const auto r = EndRowSummary(s);
    ASSERT_TRUE(r.has_value()) << c.sum;
    EXPECT_EQ(r->date, c.date) << c.sum << "/" << c.count;
    EXPECT_EQ(r->number, c.number);
    EXPECT_EQ(r->subjectValue, c.subject);
  }
}

TEST_F(EntriesTest, EndRowSummaryOnlyForViewsOfTwoRowsWithIntervalsShown) {
  testing::AddEntry(s, 20240620, "a");
  testing::AddEntry(s, 20240628, "b");
  s.ViewIndex = {0, 1};
  for (const ViewKind mode : {ViewKind::All, ViewKind::Next}) {
    s.ViewMode = mode;
    EXPECT_FALSE(EndRowSummary(s).has_value()) << static_cast<int>(mode);
  }
  // The same two rows now give a summary, which shows that the refusals above came from the mode.
  s.ViewMode = ViewKind::Refined;
  EXPECT_TRUE(EndRowSummary(s).has_value());
  s.IntervalsShown = 0;
  EXPECT_FALSE(EndRowSummary(s).has_value());
  // Switched on again, so that the last refusal can come from nothing but the single row.
  s.IntervalsShown = 1;
  s.ViewIndex = {1};
  EXPECT_FALSE(EndRowSummary(s).has_value());
}

}  // namespace
}  // namespace brivo
