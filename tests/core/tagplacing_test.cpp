// SPDX-License-Identifier: MIT
#include "core/model/tagplacing.h"
#include "core/views.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/model/session.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

using testing::AddEntry;

// Tags A = 1, B = 2, C = 3, D = 4.
struct PlaceCase {
  // Becomes part of the test's name through the generator below, so it has to be unique in the
  // table and made of letters, digits or underscores.
  const char* name;
  std::vector<int> before;
  int tag;
  int position;
  std::vector<int> after;
};

class PlaceTagTest : public ::testing::TestWithParam<PlaceCase> {};

// The position counts in the list that is left once the tag's old copies are gone. For {1, 2, 3}
// with tag 1 in third place, removal leaves {2, 3} and the tag goes behind them, giving {2, 3, 1}.
// A position past the end means the end.
TEST_P(PlaceTagTest, PutsTheTagOnceInItsPlace) {
  Entry e;
  e.tags = GetParam().before;
  PlaceTag(e, GetParam().tag, GetParam().position);
  EXPECT_EQ(e.tags, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, PlaceTagTest,
    ::testing::Values(PlaceCase{"FirstMovesItToTheFront", {1, 2}, 2, kTagFirst, {2, 1}},
                      PlaceCase{"ThirdOfOneIsTheEnd", {1}, 2, kTagThird, {1, 2}},
                      PlaceCase{"SecondOfItselfAlone", {2}, 2, kTagSecond, {2}},
                      PlaceCase{"LastRemovesEveryCopy", {1, 3, 1}, 1, kTagLast, {3, 1}},
                      PlaceCase{"SecondIntoFour", {1, 2, 3, 4}, 4, kTagSecond, {1, 4, 2, 3}},
                      PlaceCase{"ThirdAfterRemoving", {1, 2, 3}, 1, kTagThird, {2, 3, 1}},
                      PlaceCase{"RemoveEveryCopy", {2, 1, 2}, 2, kTagRemove, {1}},
                      PlaceCase{"RemoveAbsent", {1, 3}, 2, kTagRemove, {1, 3}},
                      PlaceCase{"RemoveFromNone", {}, 2, kTagRemove, {}},
                      PlaceCase{"AnyPlaceInNone", {}, 2, kTagThird, {2}}),
    [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.name; });

class ApplyTagTest : public testing::CoreTest {
 protected:
  // The base set-up runs before the entries are added to its session. The tags are numbered in the
  // order they are first met, after the no-tag name at 0, so A is 1 and B is 2. The entries take
  // the list indexes 0 to 3 that the tests pass to TagsOf.
  void SetUp() override {
    CoreTest::SetUp();
    AddEntry(s, 20240110, "a", 0, {"A", "B"});
    AddEntry(s, 20240111, "b", 0, {"B"});
    AddEntry(s, 20240112, "c", 0);
    AddEntry(s, 20240113, "d", 0, {"B"});
  }
  // Returns a vector of its own, so a result kept from before a call can be compared with the
  // entry afterwards.
  std::vector<int> TagsOf(int entry) { return s.EntryList.Get(static_cast<std::size_t>(entry)).tags; }
};

TEST_F(ApplyTagTest, ANewNameBecomesTheNextTagOnEveryEntryOfTheView) {
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {0, 1, 2};
  // Tag 0 leaves the choice to the name. The names so far are the no-tag name, A and B, so the new
  // one gets index 3.
  const int tag = ApplyTagToView(s, 0, kTagLast, "_tmp20240619_120000");
  EXPECT_EQ(tag, 3);
  EXPECT_EQ(s.TagNames[3], "_tmp20240619_120000");
  EXPECT_EQ(TagsOf(0), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(TagsOf(1), (std::vector<int>{2, 3}));
  EXPECT_EQ(TagsOf(2), (std::vector<int>{3}));
  EXPECT_EQ(TagsOf(3), (std::vector<int>{2}));  // not in the view
  EXPECT_TRUE(s.RecomputeTagIntervals);
}

TEST_F(ApplyTagTest, TheFullListChangesEveryEntry) {
  EXPECT_EQ(ApplyTagToView(s, 1, kTagFirst, "A"), 1);
  // Entry 1 held {2}; first place puts A ahead of B instead of replacing it.
  EXPECT_EQ(TagsOf(1), (std::vector<int>{1, 2}));
  EXPECT_EQ(TagsOf(2), (std::vector<int>{1}));
  EXPECT_EQ(TagsOf(3), (std::vector<int>{1, 2}));
}

TEST_F(ApplyTagTest, RemovingAKnownTagFromTheViewOnly) {
  s.ViewMode = ViewKind::ActionTag;
  s.ViewIndex = {0, 1};
  EXPECT_EQ(ApplyTagToView(s, 2, kTagRemove, "B"), 2);
  EXPECT_EQ(TagsOf(0), (std::vector<int>{1}));
  EXPECT_TRUE(TagsOf(1).empty());
  // Entry 3 carries B as well, but its row is not in ViewIndex, so it keeps the tag.
  EXPECT_EQ(TagsOf(3), (std::vector<int>{2}));

  // Even when no entry of the view has it, the answer is the tag.
  s.ViewIndex = {2};
  EXPECT_EQ(ApplyTagToView(s, 1, kTagRemove, "A"), 1);
}

// The answer 0 stands for a refused call. It cannot be mistaken for a real tag, since index 0
// belongs to the no-tag name.
TEST_F(ApplyTagTest, NothingIsDoneOrCreated) {
  struct Case {
    const char* name;
    ViewKind mode;
    std::vector<int> rows;
    bool emptyLog;
    int tag;
    int position;
    const char* text;
  };
  const Case cases[] = {
      {"removing a name that is no tag", ViewKind::All, {}, false, 0, kTagRemove, "nope"},
      {"an empty view", ViewKind::Filter, {}, false, 0, kTagLast, "new"},
      {"an empty log", ViewKind::All, {}, true, 0, kTagLast, "new"},
      {"an empty name", ViewKind::All, {}, false, 0, kTagLast, ""},
      {"a tag outside the names", ViewKind::All, {}, false, 3, kTagLast, ""},
      {"a view row outside the log", ViewKind::Filter, {1, 9}, false, 1, kTagLast, "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.emptyLog) s.EntryList.clear();
    s.ViewMode = c.mode;
    s.ViewIndex = c.rows;
    // Cleared in each round, so that finding it false afterwards shows that this call did not ask
    // for the intervals again.
    s.RecomputeTagIntervals = false;
    const auto before = s.EntryList.size() > 0 ? TagsOf(0) : std::vector<int>{};
    EXPECT_EQ(ApplyTagToView(s, c.tag, c.position, c.text), 0);
    // The no-tag name, A and B: a refused call must not leave its text behind as a new name.
    EXPECT_EQ(s.TagNames.size(), 3u);
    EXPECT_FALSE(s.RecomputeTagIntervals);
    if (!s.EntryList.empty()) {
      EXPECT_EQ(TagsOf(0), before);
    }
  }
}

TEST_F(ApplyTagTest, ANameDifferingInCaseIsANewTag) {
  // Names are matched exactly: "b" does not find B at 2 and is added at 3, while B keeps its
  // index.
  EXPECT_EQ(ApplyTagToView(s, 0, kTagLast, "b"), 3);
  EXPECT_EQ(s.TagNames[3], "b");
  EXPECT_EQ(s.TagMap.at("B"), 2);
}

TEST_F(ApplyTagTest, ANameCannotSplitTheLogLine) {
  // Tab, carriage return and line feed are replaced one for one and nothing is trimmed, so the
  // stored name ends in two blanks and is still 11 bytes long.
  const int tag = ApplyTagToView(s, 0, kTagLast, "two\tparts\r\n");
  EXPECT_EQ(s.TagNames[static_cast<std::size_t>(tag)], "two parts  ");
  EXPECT_EQ(s.TagMap.at(std::string(kNoTagName)), 0);
}

}  // namespace
}  // namespace brivo
