// SPDX-License-Identifier: MIT
#include "core/rules/matching.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/settings.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

using testing::AddDays;
using testing::AddEntry;
using testing::ViewIntervals;

// Checks which entries a FilterCriteria selects and how BuildView turns the selection into a view.
// Small helpers assemble criteria, a table of named cases runs them through EntryMatches on a
// fixed five-entry log, and the later tests call BuildView on the fixture's session and read back
// rows, intervals, totals, mode and tag. The last argument of BuildView picks the path: false adds
// matches to the rows already in ViewIndex, true keeps only the shown rows that match. A test that
// builds twice with false therefore clears ViewIndex in between.
int Day(int dateKey) { return DayNumberOfKey(dateKey); }

// Five entries; tag 1 is "a", tag 2 is "b".
void AddMatchingLog(Session& s) {
  // The case table below names rows by their position here, so inserting or reordering entries
  // shifts the expected lists. Dates, numbers, tags and letter case all differ between rows so
  // that a single criterion splits the log.
  AddEntry(s, 20240109, "xaby", 0);
  AddEntry(s, 20240110, "Abc", 5, {"a"});
  AddEntry(s, 20240110, "ÉCOLE été", 3, {"b", "a"}, 8 * 60);
  AddEntry(s, 20240111, "nothing", -2, {"b"});
  AddEntry(s, 20240112, "", 7);
}

FilterCriteria Text(const std::string& pattern, bool ignoreCase = false, bool negate = false) {
  FilterCriteria c;
  c.pattern = pattern;
  c.ignoreCase = ignoreCase;
  c.negate = negate;
  return c;
}

FilterCriteria Tag(int tag, bool negate = false) {
  FilterCriteria c;
  c.tag = tag;
  c.negate = negate;
  return c;
}

// Takes the criteria by value and returns the changed copy, so calls can be nested around Text or
// Tag. Both bounds are exclusive, and -1 leaves that side open.
FilterCriteria Dates(FilterCriteria c, int from, int to) {
  c.fromDay = from;
  c.toDay = to;
  return c;
}

// The tests argument is a sum of bits: 1 asks for a nonzero number, 2 applies min, 4 applies max.
// Both limits are inclusive, so 2 + 4 with 5 and 5 accepts exactly 5. A limit whose bit is missing
// has no effect.
FilterCriteria Numbers(FilterCriteria c, int tests, int min = 0, int max = 0) {
  c.numberTests = tests;
  c.minNumber = min;
  c.maxNumber = max;
  return c;
}

struct MatchCase {
  const char* name;
  FilterCriteria criteria;
  std::vector<int> rows;  // the entries of AddMatchingLog that match
};

class EntryMatchesTest : public testing::CoreTest, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(EntryMatchesTest, MatchesExactlyTheseRows) {
  AddMatchingLog(s);
  std::vector<int> rows;
  // The bound is the number of entries AddMatchingLog adds; an entry added there is not tested
  // until this grows too.
  for (int row = 0; row < 5; ++row) {
    if (EntryMatches(s, GetParam().criteria, row)) rows.push_back(row);
  }
  EXPECT_EQ(rows, GetParam().rows);
}

// Date and number tests come first and negation does not invert them: with an upper bound of
// January 11, the negated untagged test gives rows 1 and 2, while row 3, tagged but on the bound
// itself, stays out. An empty pattern next to a number test adds no condition, so negation changes
// nothing there, whereas an empty pattern alone matches everything and its negation nothing.
INSTANTIATE_TEST_SUITE_P(
    Criteria, EntryMatchesTest,
    ::testing::Values(
        MatchCase{"BoundsExcludeTheirOwnDay", Dates(Text(""), Day(20240110), Day(20240110)), {}},
        MatchCase{"OneDayBetweenBounds", Dates(Text(""), Day(20240109), Day(20240111)), {1, 2}},
        MatchCase{"LowerBoundOnly", Dates(Text(""), Day(20240110), -1), {3, 4}},
        MatchCase{"UpperBoundOnly", Dates(Text(""), -1, Day(20240110)), {0}},
        MatchCase{"ExactNumber", Numbers(Text(""), 2 + 4, 5, 5), {1}},
        MatchCase{"MinimumOnly", Numbers(Text(""), 2, 0), {0, 1, 2, 4}},
        MatchCase{"MaximumOnly", Numbers(Text(""), 4, 0, 3), {0, 2, 3}},
        MatchCase{"NonzeroNumberIgnoresNegation", Numbers(Text("", false, true), 1), {1, 2, 3, 4}},
        MatchCase{"EmptyPatternAloneMatchesAll", Text(""), {0, 1, 2, 3, 4}},
        MatchCase{"EmptyPatternAloneNegatedMatchesNone", Text("", false, true), {}},
        MatchCase{"CaseSensitive", Text("Ab"), {1}}, MatchCase{"IgnoringCase", Text("Ab", true), {0, 1}},
        MatchCase{"IgnoringCaseBeyondAscii", Text("école ÉTÉ", true), {2}},
        MatchCase{"AccentsDifferInCase", Text("école"), {}},
        MatchCase{"NegatedText", Text("a", false, true), {1, 2, 3, 4}},
        MatchCase{"TextWithinDates", Dates(Text("o"), Day(20240109), -1), {3}},
        MatchCase{"NoTags", Tag(kMatchUntagged), {0, 4}},
        MatchCase{"SomeTags", Tag(kMatchUntagged, true), {1, 2, 3}},
        MatchCase{"HasTagAnywhere", Tag(1), {1, 2}}, MatchCase{"LacksTag", Tag(1, true), {0, 3, 4}},
        MatchCase{"DatesBeforeNegation", Dates(Tag(kMatchUntagged, true), -1, Day(20240111)), {1, 2}},
        MatchCase{"NumbersBeforeTag", Numbers(Tag(2), 4, 0, 0), {3}}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return info.param.name; });

using EntryMatchesTextTest = testing::CoreTest;

TEST_F(EntryMatchesTextTest, LeavesTheSubjectAsItIs) {
  AddEntry(s, 20240110, "ÀB");
  // The match has to fold case without writing the folded text back to the stored subject, which
  // the next line reads again.
  EXPECT_TRUE(EntryMatches(s, Text("àb", true), 0));
  EXPECT_EQ(s.EntryList.Get(0).subject, "ÀB");
  // An empty pattern accepts every existing row, so the false result here can only come from the
  // row check.
  EXPECT_FALSE(EntryMatches(s, Text(""), 1));  // no such row
}

using BuildViewTest = testing::CoreTest;

// The first row has no predecessor and gets -1; the others get the gap in days, 103 - 100 = 3 and
// 110 - 103 = 7. NumCount decides whether the zero on day 100 is counted, giving 2 or 3, while the
// sum stays 7.
TEST_F(BuildViewTest, ViewValuesOfANewView) {
  AddDays(s, {100, 103, 110}, {0, 3, 4});
  s.options.NumCount = 1;
  BuildView(s, Text(""), false);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{-1, 3, 7}));
  EXPECT_EQ(s.ViewSum, 7);
  EXPECT_EQ(s.ViewCount, 2);

  s.options.NumCount = 0;
  // Without this the second build would start from three shown rows and keep them untested,
  // instead of selecting them afresh.
  s.ViewIndex.clear();
  BuildView(s, Text(""), false);
  EXPECT_EQ(s.ViewSum, 7);
  EXPECT_EQ(s.ViewCount, 3);
}

TEST_F(BuildViewTest, UnionKeepsTheShownRowsUntested) {
  AddDays(s, {100, 101, 102, 103, 104, 105, 106, 107});
  s.EntryList.SetSubject(6, "match");
  s.EntryList.SetSubject(7, "match too");
  // Row 5 was not given a matching subject, yet it must survive because a union does not test rows
  // already shown. The mode, tag, cursor and anchor set below hold values that the build has to
  // replace.
  s.ViewIndex = {5};
  s.ViewMode = ViewKind::ActionTag;
  s.ViewTag = 3;
  s.TagCursor = 2;
  s.ViewAnchor = 5;
  BuildView(s, Text("match"), false);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{-1, 1, 1}));
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewTag, kFilterViewTag);
  EXPECT_EQ(s.TagCursor, 0);
  EXPECT_EQ(s.ViewAnchor, -1);
}

// Starting from no rows, a plain tag filter names its tag in ViewTag. A filter for untagged
// entries has no tag to name, so ViewTag is kFilterViewTag.
TEST_F(BuildViewTest, UnionFromAnEmptyViewNamesAPositiveTagOnly) {
  AddEntry(s, 20240110, "x", 1, {"a"});
  AddEntry(s, 20240111, "y", 2);
  s.ViewTag = kNoViewTag;
  BuildView(s, Tag(1), false);
  EXPECT_EQ(s.ViewTag, 1);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0}));

  s.ViewIndex.clear();
  s.ViewTag = kFilterViewTag;
  BuildView(s, Tag(kMatchUntagged), false);
  EXPECT_EQ(s.ViewTag, kFilterViewTag);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1}));

  // A union that finds nothing is an empty filter view; the shell then shows all entries.
  s.ViewIndex.clear();
  BuildView(s, Text("none"), false);
  EXPECT_TRUE(s.ViewIndex.empty());
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
}

// Rows 1 and 3 remain, and their interval is measured afresh between them: 115 - 104 = 11, with
// row 0 and the unshown row 2 playing no part. The totals cover the remaining rows only, 2 + 4 =
// 6.
TEST_F(BuildViewTest, NarrowingKeepsTheMatchingRowsInOrder) {
  AddDays(s, {100, 104, 109, 115}, {1, 2, 3, 4});
  s.EntryList.SetSubject(1, "keep");
  s.EntryList.SetSubject(3, "keep");
  s.ViewIndex = {0, 1, 3};
  s.ViewMode = ViewKind::ActionTag;
  s.ViewTag = 2;
  s.TagCursor = 1;
  s.ViewAnchor = 1;
  BuildView(s, Text("keep"), true);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 3}));
  EXPECT_EQ(ViewIntervals(s), (std::vector<int>{-1, 11}));
  EXPECT_EQ(s.ViewSum, 6);
  EXPECT_EQ(s.ViewCount, 2);
  EXPECT_EQ(s.ViewMode, ViewKind::Refined);
  EXPECT_EQ(s.ViewTag, kFilterViewTag);
  EXPECT_EQ(s.TagCursor, 0);
  EXPECT_EQ(s.ViewAnchor, -1);
}

// With no shown rows to narrow, or no entries at all, the build zeroes the totals and leaves mode,
// tag, cursor and anchor alone. This differs from a union over a filled log that finds nothing,
// which does switch the mode to Filter.
TEST_F(BuildViewTest, StoppingEarlyChangesOnlyTheTotals) {
  for (bool refine : {true, false}) {
    SCOPED_TRACE(refine ? "narrowing an empty view" : "an empty log");
    // The fixture's session is shared by both passes, so each starts from a new one; otherwise the
    // second pass would still hold the entry added in the first.
    s = Session{};
    if (refine) AddDays(s, {100});
    s.ViewMode = ViewKind::All;
    s.ViewTag = 5;
    s.TagCursor = 2;
    s.ViewAnchor = 0;
    s.ViewSum = 99;
    s.ViewCount = 9;
    BuildView(s, Text(""), refine);
    EXPECT_TRUE(s.ViewIndex.empty());
    EXPECT_EQ(s.ViewSum, 0);
    EXPECT_EQ(s.ViewCount, 0);
    EXPECT_EQ(s.ViewMode, ViewKind::All);
    EXPECT_EQ(s.ViewTag, 5);
    EXPECT_EQ(s.TagCursor, 2);
    EXPECT_EQ(s.ViewAnchor, 0);
  }
}

TEST_F(BuildViewTest, IgnoringCaseOverAllEntries) {
  AddEntry(s, 20240110, "Straße");
  AddEntry(s, 20240111, "STRASSE");
  AddEntry(s, 20240112, "Σοφία");
  AddEntry(s, 20240113, "ΣΟΦΊΑ");
  AddEntry(s, 20240114, "Москва");
  // Case folding has to cover accented Greek capitals as well: the lower-case pattern finds both
  // spellings, rows 2 and 3.
  BuildView(s, Text("σοφία", true), false);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{2, 3}));
  // Otherwise rows 2 and 3 would stay in the result of the next union.
  s.ViewIndex.clear();
  BuildView(s, Text("МОСКВА", true), false);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{4}));
}

}  // namespace
}  // namespace brivo
