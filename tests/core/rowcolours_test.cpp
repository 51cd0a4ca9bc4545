// SPDX-License-Identifier: MIT
#include "core/rules/rowcolours.h"

#include <gtest/gtest.h>

#include "core/base/calendar.h"
#include "core/model/session.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

// Checks which text and background colours a log row gets, from its date and from its place in the
// list. The fixture gives each of six date classes its own pair of colours, so a wrong class shows
// up as a wrong number. Dates are first tried directly against the fixture's clock, then against a
// clock moved to New Year. The last test goes through row numbers instead, in the plain list, a
// filtered view and the Next view, which each map a row to a date in their own way.
class RowColoursTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Distinct colours, so that every class can be told apart (several defaults are black).
    ColorRef* text[] = {&s.options.CrDataTx0, &s.options.CrDataTx1, &s.options.CrDataTx2,
                        &s.options.CrDataTx3, &s.options.CrDataTx4, &s.options.CrDataTx5};
    // Both arrays must keep the same order, as the index is the class number that Class() takes.
    ColorRef* back[] = {&s.options.CrDataBk0, &s.options.CrDataBk1, &s.options.CrDataBk2,
                        &s.options.CrDataBk3, &s.options.CrDataBk4, &s.options.CrDataBk5};
    // Class 3, for example, gets text 0x103 and background 0x203; the separate ranges also reveal
    // a text and background that were swapped.
    for (int i = 0; i < 6; ++i) {
      *text[i] = 0x100 + i;
      *back[i] = 0x200 + i;
    }
  }
  // Repeats the formula of SetUp, so the two must change together; i runs from 0 to 5.
  static RowColour Class(int i) {
    return {static_cast<ColorRef>(0x100 + i), static_cast<ColorRef>(0x200 + i)};
  }
  RowColour Of(int date) { return RowColours(s, DayNumberOfKey(date), date); }
};

// The label tells which date or row failed, since the checks in a loop share one source line.
void ExpectColour(const RowColour& got, const RowColour& want, const char* what) {
  EXPECT_EQ(got.text, want.text) << what;
  EXPECT_EQ(got.background, want.background) << what;
}

TEST_F(RowColoursTest, DateClassesSeenOnAWednesdayInJune) {
  struct Case {
    const char* what;
    int date;
    int colourClass;
  };
  // The week of Wednesday 2024-06-19 runs from Monday the 17th to Sunday the 23rd, so the 16th and
  // the 24th lie just outside it and fall back to the month's classes.
  const Case cases[] = {
      {"Monday of this week", 20240617, 3},
      {"Sunday ending this week", 20240623, 3},
      {"the Sunday before, this month", 20240616, 4},
      {"earlier this month", 20240601, 4},
      {"later this month, next week", 20240624, 2},
      {"earlier month this year", 20240520, 5},
      {"December seen in June", 20241215, 1},
      {"next January", 20250105, 0},
      {"last year", 20230619, 0},
  };
  for (const Case& c : cases) ExpectColour(Of(c.date), Class(c.colourClass), c.what);
  // Today changes only the text colour; the background stays that of the current week, class 3.
  ExpectColour(Of(20240619), RowColour{s.options.CrTodayTx, s.options.CrDataBk3}, "today");
}

TEST_F(RowColoursTest, TheCurrentWeekWinsOverMonthAndYear) {
  SetNow(testing::MakeTime(2025, 1, 1));  // a Wednesday; the week began on 2024-12-30
  // Class 3 although the year differs: the week is tested before the year. One day earlier the
  // year decides, giving class 0.
  ExpectColour(Of(20241230), Class(3), "last year's Monday of this week");
  ExpectColour(Of(20241229), Class(0), "the Sunday before");
  ExpectColour(Of(20250105), Class(3), "Sunday of this week");
  ExpectColour(Of(20250106), Class(2), "next Monday");
}

TEST_F(RowColoursTest, EveryRowKindHasItsColours) {
  const RowColour end{s.options.CrEndTx, s.options.CrEndBk};
  const RowColour outside{s.options.CrEndTx, s.options.CrListBk};
  // With no entries, row 0 is already the end row.
  ExpectColour(RowColoursOfRow(s, 0), end, "end row of an empty log");

  testing::AddEntry(s, 20230101, "");
  testing::AddEntry(s, 20240618, "");
  ExpectColour(RowColoursOfRow(s, 0), Class(0), "entry of last year");
  ExpectColour(RowColoursOfRow(s, 1), Class(3), "entry of this week");
  ExpectColour(RowColoursOfRow(s, 2), end, "plain end row");
  ExpectColour(RowColoursOfRow(s, 3), outside, "past the end row");
  ExpectColour(RowColoursOfRow(s, -1), outside, "negative row");

  s.ViewMode = ViewKind::Filter;
  // Row 0 now shows entry 1, of 2024-06-18. Taking the row number as the entry's index would give
  // entry 0 and class 0.
  s.ViewIndex = {1};
  ExpectColour(RowColoursOfRow(s, 0), Class(3), "view row");
  ExpectColour(RowColoursOfRow(s, 1), end, "view end row");

  s.ViewMode = ViewKind::Next;
  // The colour follows the due day, not the entry: entry 1 is from this week, but its December day
  // gives class 1.
  s.NextList = {NextRow{1, 0, DayNumberOfKey(20241215), 0, 0}, NextRow{0, 0, s.Today, -1, 0}};
  ExpectColour(RowColoursOfRow(s, 0), Class(1), "Next row due in December");
  ExpectColour(RowColoursOfRow(s, 1), RowColour{s.options.CrTodayTx, s.options.CrDataBk3}, "today row");
  // The Next view has no end row, so the first row after its two is already outside.
  ExpectColour(RowColoursOfRow(s, 2), outside, "past the Next list");
}

}  // namespace
}  // namespace brivo
