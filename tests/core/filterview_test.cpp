// SPDX-License-Identifier: MIT
// The views a filter dialog's criteria and a tag list's choice build.
#include <gtest/gtest.h>

#include <vector>

#include "core/model/session.h"
#include "core/rules/matching.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

// Holds four entries whose positions, noted beside them, are the rows the tests expect. The letter
// "a" occurs in the subjects of 0, 2 and 3 but not in "Dentist".
class FilterViewTest : public testing::CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    testing::AddEntry(s, 20240105, "Oil change", 30, {"Car"});       // 0
    testing::AddEntry(s, 20240110, "Dentist", 0);                    // 1
    testing::AddEntry(s, 20240110, "car wash", 5, {"Home", "Car"});  // 2
    testing::AddEntry(s, 20240120, "Tax", -12, {"Home"});            // 3
  }
  // Case is ignored, which the tests rely on: "dent" finds "Dentist".
  static FilterCriteria Subject(const char* pattern) {
    FilterCriteria c;
    c.pattern = pattern;
    c.ignoreCase = true;
    return c;
  }
};

TEST_F(FilterViewTest, AFilterOnAllEntriesNeverRefinesAndForgetsAnOldIndex) {
  s.ViewIndex = {3};  // left over: the list shows all entries
  // The call asks to refine, but no view is shown. Refining the stale index would have given row 3
  // alone.
  BuildFilterView(s, Subject("a"), true);
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 2, 3}));
}

TEST_F(FilterViewTest, AFilterOnAViewRefinesOrWidensIt) {
  BuildFilterView(s, Subject("a"), false);
  // Refining keeps the rows of {0, 2, 3} that also hold a "c", so "Tax" drops out.
  BuildFilterView(s, Subject("c"), true);
  EXPECT_EQ(s.ViewMode, ViewKind::Refined);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 2}));
  // Without refining, the matches join the rows already shown: row 1 is added to {0, 2}.
  BuildFilterView(s, Subject("dent"), false);
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 1, 2}));
}

TEST_F(FilterViewTest, ATagViewStartsFromAllEntriesWhateverIsShown) {
  const int home = s.TagMap.at("Home");
  s.ViewMode = ViewKind::Refined;
  // Neither row carries the tag Home, so a view built from these rows would be empty.
  s.ViewIndex = {0, 1};
  BuildTagView(s, home, "Home");
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{2, 3}));
  EXPECT_EQ(s.ViewTag, home);
  // Tag 0 tests the subject: an empty name is every entry.
  BuildTagView(s, 0, "");
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 1, 2, 3}));
  BuildTagView(s, 0, "Tax");
  EXPECT_EQ(s.ViewIndex, std::vector<int>{3});
}

}  // namespace
}  // namespace brivo
