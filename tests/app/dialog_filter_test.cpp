// SPDX-License-Identifier: MIT
// The filter dialog on real widgets: its start, the coupled date pickers, Min/Max, the
// early closes, the tag lookup and the view it builds.
#include <optional>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/filter.h"
#include "core/rules/matching.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// Drives the filter dialog over five fixed entries and two tags, and checks the view that comes of
// it. Tests hand a script to Filter, which queues it, opens the dialog and, if a request comes
// back, builds the view in the session s. The script fills the controls and answers OK or Cancel;
// after that the expectations read ViewIndex, the positions of matching entries, along with the
// view's mode and tag. The session lasts for the whole test, so a second Filter call starts from
// the view the first one left.
class FilterDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Car must be added before Home: the parameterized cases expect the tag indexes 1 and 2 as
    // plain numbers. The entries' order matters likewise, since expected rows are their positions,
    // 0 to 4.
    car = Tag("Car");
    home = Tag("Home");
    AddEntry(20240105, "Oil change", 30, {car});     // 0
    AddEntry(20240110, "Dentist", 0, {});            // 1
    AddEntry(20240110, "car wash", 5, {home, car});  // 2
    AddEntry(20240120, "Tax", -12, {home});          // 3
    AddEntry(20240201, "Garden", 10, {});            // 4
  }
  // Runs the dialog and builds the view it asks for, as the command does. Answers whether
  // it asked for one.
  bool Filter(Script script) {
    // The script has to be queued before the dialog opens, or the fallback runner would cancel it.
    OnDialog(kTemplateFilter, std::move(script));
    request = FilterDialog(nullptr, s);
    if (request) BuildFilterView(s, request->criteria, request->refine);
    return request.has_value();
  }
  int car = 0, home = 0;
  // The answer of the latest Filter call, empty if that call asked for no view; read it only after
  // a call that did.
  std::optional<FilterRequest> request;
};

TEST_F(FilterDialogTest, StartsFromItsDefaultsAndOkUntouchedChangesNothing) {
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {1, 3};
  s.ViewTag = kFilterViewTag;
  // The script answers OK, yet no request comes back: an empty subject text with no other
  // criterion asks for nothing, so the view set above must survive.
  EXPECT_FALSE(Filter([](QDialog& d) {
    EXPECT_EQ(Text(d, kFilterText), "");
    EXPECT_EQ(Items(ItemAs<QComboBox>(d, kFilterText)), (QStringList{"Car", "Home"}));
    EXPECT_TRUE(Checked(d, kFilterSubj));
    EXPECT_TRUE(Checked(d, kFilterIgnore));
    for (const int id :
         {kFilterOr, kFilterNot, kFilterUseFrom, kFilterUseTo, kFilterUseMin, kFilterUseMax, kFilterNoZero})
      EXPECT_FALSE(Checked(d, id)) << id;
    EXPECT_FALSE(Item(d, kFilterFrom)->isEnabled());
    EXPECT_FALSE(Item(d, kFilterTo)->isEnabled());
    EXPECT_EQ(Date(d, kFilterFrom), QDate(2024, 6, 19));
    // Unlike the date pickers, these edits start enabled although their boxes are unchecked; they
    // are disabled once a box is switched off again.
    EXPECT_TRUE(Item(d, kFilterMin)->isEnabled());
    EXPECT_TRUE(Item(d, kFilterMax)->isEnabled());
    return true;
  }));
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 3}));
}

// Filters from all entries: each case fills the dialog and names the rows of the view.
struct Criteria {
  const char* name;
  const char* text;
  bool subj, negate, ignore, noZero;
  const char* min;  // nullptr: box unchecked
  const char* max;
  std::vector<int> rows;
  // The tag's own index when the filter tests one tag, else kFilterViewTag as set before the
  // dialog.
  int viewTag;  // after the filter
};

class FilterCases : public FilterDialogTest, public ::testing::WithParamInterface<Criteria> {};

TEST_P(FilterCases, BuildTheViewFromAllEntries) {
  const Criteria& c = GetParam();
  s.ViewTag = kFilterViewTag;  // as the Filter command sets it
  Filter([&](QDialog& d) {
    Type(d, kFilterText, c.text);
    Check(d, kFilterSubj, c.subj);
    Check(d, kFilterNot, c.negate);
    Check(d, kFilterIgnore, c.ignore);
    Check(d, kFilterNoZero, c.noZero);
    if (c.min) {
      Check(d, kFilterUseMin, true);
      Type(d, kFilterMin, c.min);
    }
    if (c.max) {
      Check(d, kFilterUseMax, true);
      Type(d, kFilterMax, c.max);
    }
    return true;
  });
  EXPECT_EQ(s.ViewIndex, c.rows);
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewTag, c.viewTag);
}

// With subj off, the text names a tag, and an empty text asks for entries without tags, or with
// negate for those with some. With subj on, an empty text tests no subject, so negate does not
// empty the view in NumbersNotZero. Min and Max include their own value and may come in either
// order: 10 and 5 keep the numbers 5 and 10, rows 2 and 4. MaxOnly with 0 keeps 0 and -12, rows 1
// and 3.
INSTANTIATE_TEST_SUITE_P(
    Filter, FilterCases,
    ::testing::Values(
        Criteria{
            "SubjectIgnoringCase", "CAR", true, false, true, false, nullptr, nullptr, {2}, kFilterViewTag},
        Criteria{"SubjectWithCase", "car", true, false, false, false, nullptr, nullptr, {2}, kFilterViewTag},
        Criteria{"SubjectNot", "a", true, true, false, false, nullptr, nullptr, {1}, kFilterViewTag},
        Criteria{"NoTags", "", false, false, true, false, nullptr, nullptr, {1, 4}, kFilterViewTag},
        Criteria{"SomeTag", "", false, true, true, false, nullptr, nullptr, {0, 2, 3}, kFilterViewTag},
        Criteria{"Tag", "Home", false, false, true, false, nullptr, nullptr, {2, 3}, 2},
        Criteria{"NotTag", "Car", false, true, true, false, nullptr, nullptr, {1, 3, 4}, 1},
        Criteria{
            "NumbersNotZero", "", true, true, true, true, nullptr, nullptr, {0, 2, 3, 4}, kFilterViewTag},
        Criteria{"MinAndMaxSwapped", "", true, false, true, false, "10", "5", {2, 4}, kFilterViewTag},
        Criteria{
            "NegativeMin", "", true, false, true, false, "-12", nullptr, {0, 1, 2, 3, 4}, kFilterViewTag},
        Criteria{"MaxOnly", "", true, false, true, false, nullptr, "0", {1, 3}, kFilterViewTag}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterDialogTest, ClosesWithoutAViewWhenNothingIsAskedOrTheNameIsNoTag) {
  for (const char* text : {"", "Boat"}) {
    EXPECT_FALSE(Filter([&](QDialog& d) {
      Type(d, kFilterText, text);
      // Subject stays on for the empty text, since off would ask for entries without tags; it goes
      // off for "Boat" so that the name is looked up as a tag.
      Check(d, kFilterSubj, std::string(text).empty());
      return true;
    }));
    EXPECT_EQ(s.ViewMode, ViewKind::All) << text;
    EXPECT_TRUE(s.ViewIndex.empty());
  }
  EXPECT_FALSE(s.TagMap.contains("Boat"));
}

// The list ignores letter case, the tag dictionary does not: "car" passes the list and
// becomes a subject test; no tag is made of it.
TEST_F(FilterDialogTest, ANameDifferingFromATagInCaseIsASubjectTest) {
  // A copy, so that a tag added by the lookup would show in the comparison at the end.
  const auto map = s.TagMap;
  ASSERT_TRUE(Filter([](QDialog& d) {
    Type(d, kFilterText, "car");
    Check(d, kFilterSubj, false);
    Check(d, kFilterIgnore, false);
    return true;
  }));
  EXPECT_EQ(request->criteria.tag, kMatchSubject);
  EXPECT_EQ(request->criteria.pattern, "car");
  EXPECT_EQ(s.ViewIndex, std::vector<int>{2});
  EXPECT_EQ(s.TagMap, map);
}

TEST_F(FilterDialogTest, DatePickersFollowEachOtherWhileBothAreInUse) {
  Filter([](QDialog& d) {
    // Set while neither date is in use; this day must be gone once the to-box is checked and
    // copies the 9th.
    SetDate(d, kFilterTo, 2024, 1, 20);
    Check(d, kFilterUseFrom, true);
    EXPECT_TRUE(Item(d, kFilterFrom)->isEnabled());
    SetDate(d, kFilterFrom, 2024, 1, 9);
    Check(d, kFilterUseTo, true);  // takes the from-date
    EXPECT_TRUE(Item(d, kFilterTo)->isEnabled());
    EXPECT_EQ(Date(d, kFilterTo), QDate(2024, 1, 9));
    SetDate(d, kFilterTo, 2024, 1, 11);
    SetDate(d, kFilterFrom, 2024, 1, 15);  // after the to-date: the to-date moves along
    EXPECT_EQ(Date(d, kFilterTo), QDate(2024, 1, 15));
    SetDate(d, kFilterTo, 2024, 1, 4);  // before the from-date: the from-date moves along
    EXPECT_EQ(Date(d, kFilterFrom), QDate(2024, 1, 4));
    // The 11th lies after the from-date, the 4th, so the order holds and the other picker stays
    // put.
    SetDate(d, kFilterTo, 2024, 1, 11);
    EXPECT_EQ(Date(d, kFilterFrom), QDate(2024, 1, 4));
    Check(d, kFilterUseFrom, false);
    EXPECT_FALSE(Item(d, kFilterFrom)->isEnabled());
    Check(d, kFilterUseFrom, true);  // takes the to-date
    EXPECT_EQ(Date(d, kFilterFrom), QDate(2024, 1, 11));
    // Leaves the range 9 to 11 January, whose only day strictly between is the 10th: rows 1 and 2.
    SetDate(d, kFilterFrom, 2024, 1, 9);
    return true;
  });
  // Both bounds exclude their own day.
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 2}));
}

TEST_F(FilterDialogTest, BothDatesOnTheSameDayMatchNothingEvenOnThatDay) {
  Filter([](QDialog& d) {
    Check(d, kFilterUseFrom, true);
    SetDate(d, kFilterFrom, 2024, 1, 10);
    Check(d, kFilterUseTo, true);
    EXPECT_EQ(Date(d, kFilterTo), QDate(2024, 1, 10));
    return true;
  });
  EXPECT_TRUE(s.ViewIndex.empty());
  // An empty result is still a view, unlike a dialog that asks for none and leaves the mode alone.
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
}

TEST_F(FilterDialogTest, MinAndMaxBoxesEnableTheirEdits) {
  Filter([](QDialog& d) {
    for (const auto& [box, edit] :
         {std::pair{kFilterUseMin, kFilterMin}, std::pair{kFilterUseMax, kFilterMax}}) {
      Check(d, box, true);
      EXPECT_TRUE(Item(d, edit)->isEnabled());
      Check(d, box, false);
      EXPECT_FALSE(Item(d, edit)->isEnabled());
    }
    return false;
  });
}

TEST_F(FilterDialogTest, SecondFilterNarrowsAndOrWidensTheViewShown) {
  auto subject = [this](const char* text, bool orBox) {
    Filter([=](QDialog& d) {
      // The subject and ignore-case boxes are on by default, so the text alone makes a subject
      // test.
      Type(d, kFilterText, text);
      Check(d, kFilterOr, orBox);
      return true;
    });
  };
  subject("a", true);  // "OR" on all entries: the same as without it
  EXPECT_FALSE(request->refine);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 2, 3, 4}));
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  // Searches only rows 0, 2, 3 and 4: "Oil change" and "Garden" stay, while "Dentist" has an "e"
  // but was not shown.
  subject("e", false);
  EXPECT_TRUE(request->refine);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 4}));
  EXPECT_EQ(s.ViewMode, ViewKind::Refined);
  // OR searches all entries and adds to the view: "Dentist" joins rows 0 and 4, and the mode goes
  // back from Refined to Filter.
  subject("tist", true);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  // 30 + 0 + 10 from rows 0, 1 and 4.
  EXPECT_EQ(s.ViewSum, 40);
  EXPECT_EQ(s.ViewCount, 2);  // NumCount leaves out the 0
}

TEST_F(FilterDialogTest, CancelChangesNothing) {
  s.ViewMode = ViewKind::Filter;
  // Differs from what "a" would find, rows 0, 2, 3 and 4, so a filter applied despite Cancel would
  // show.
  s.ViewIndex = {0};
  EXPECT_FALSE(Filter([](QDialog& d) {
    Type(d, kFilterText, "a");
    return false;
  }));
  EXPECT_EQ(s.ViewIndex, std::vector<int>{0});
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
}

}  // namespace
}  // namespace brivo::testing
