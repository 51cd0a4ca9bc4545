// SPDX-License-Identifier: MIT
// The tag insertion dialog and the tag lists on real widgets.
#include <QListWidget>

#include <optional>

#include "app/dialog_fixture.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/tagins.h"
#include "app/dialogs/taglist.h"
#include "app/mainlist.h"
#include "core/model/tagplacing.h"
#include "core/rules/matching.h"
#include "core/views.h"

namespace brivo::testing {
namespace {

// Plays a user in the tag insertion dialog and in the tag lists, then checks the session once the
// answer is applied. The dialogs are expected only to answer a request or a choice; Run and Pick
// hand it to ApplyTagToView and BuildTagView, which change the tags or the view. A test scripts
// the dialog, opens it, and reads both the answer and the session. The two fixtures fill the
// session with different tags and entries.
class TagInsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SetNow(MakeTime(2024, 1, 15, 9, 30));
    // Indices follow the order of creation, and 0 stands for no tag: A is 1, B 2 and C 3, so the
    // next new tag is 4.
    a = Tag("A");
    b = Tag("B");
    c = Tag("C");
    AddEntry(20240101, "one", 1, {a, b});     // 0
    // The same tag twice on one entry: placing another tag keeps both, while moving or removing
    // this one takes both off.
    AddEntry(20240102, "two", 2, {a, c, a});  // 1
    AddEntry(20240103, "three", 3, {});       // 2
  }
  // Runs the dialog and applies its request as the command does; `placed` is the tag
  // ApplyTagToView answered (0: nothing was done). Answers whether a tag was placed.
  bool Run() {
    // Cleared first, so a cancelled run does not show the tag of the run before.
    placed = 0;
    request = TagInsDialog(nullptr, s);
    if (request) placed = ApplyTagToView(s, request->tag, request->position, request->name);
    return placed != 0;
  }
  // Opens the dialog, types name (nullptr keeps the offered one), checks the radio button.
  bool Insert(const char* name, int radio) {
    OnDialog(kTemplateTagIns, [=](QDialog& d) {
      if (name) Type(d, kTagInsName, name);
      Check(d, radio, true);
      return true;
    });
    return Run();
  }
  std::vector<int> TagsOf(int entry) { return s.EntryList.Get(entry).tags; }
  int a = 0, b = 0, c = 0;
  std::optional<TagInsRequest> request;
  int placed = 0;
};

TEST_F(TagInsTest, OffersATimeStampNameAndPlacesItLastOnEveryEntry) {
  // SetUp fixed the clock at 9:30; with the second set to 5 the offered name ends in 093005.
  now.second = 5;
  OnDialog(kTemplateTagIns, [](QDialog& d) {
    EXPECT_EQ(Text(d, kTagInsName), "_tmp20240115_093005");
    EXPECT_EQ(Items(ItemAs<QComboBox>(d, kTagInsName)), (QStringList{"A", "B", "C"}));
    EXPECT_TRUE(Checked(d, kTagInsLast));
    for (const int id : {kTagInsFirst, kTagInsSecond, kTagInsThird, kTagInsDel}) EXPECT_FALSE(Checked(d, id));
    return true;
  });
  EXPECT_TRUE(Run());
  ASSERT_TRUE(request.has_value());
  // 0 marks a name that is not in the dictionary yet; ApplyTagToView creates it and answers its
  // new index.
  EXPECT_EQ(request->tag, 0);
  EXPECT_EQ(request->position, kTagLast);
  EXPECT_EQ(request->name, "_tmp20240115_093005");
  const int fresh = 4;
  EXPECT_EQ(placed, fresh);
  EXPECT_EQ(s.TagNames.at(fresh), "_tmp20240115_093005");
  EXPECT_EQ(TagsOf(0), (std::vector<int>{a, b, fresh}));
  EXPECT_EQ(TagsOf(1), (std::vector<int>{a, c, a, fresh}));
  EXPECT_EQ(TagsOf(2), (std::vector<int>{fresh}));
  EXPECT_TRUE(s.RecomputeTagIntervals);
}

TEST_F(TagInsTest, EachRadioButtonIsItsPosition) {
  EXPECT_TRUE(Insert("B", kTagInsFirst));
  EXPECT_EQ(TagsOf(0), (std::vector<int>{b, a}));
  // B is taken out before it is put back: {b, a} becomes {a} and then {a, b}, as third place in a
  // shorter list is its end.
  EXPECT_TRUE(Insert("B", kTagInsThird));
  EXPECT_EQ(TagsOf(0), (std::vector<int>{a, b}));
  // Both a's of {a, c, a} go and one comes back at the end, behind the b that the earlier steps
  // put there.
  EXPECT_TRUE(Insert("A", kTagInsLast));
  EXPECT_EQ(TagsOf(1), (std::vector<int>{c, b, a}));
  EXPECT_TRUE(Insert("C", kTagInsSecond));
  EXPECT_EQ(TagsOf(0), (std::vector<int>{b, c, a}));
  EXPECT_FALSE(Insert("c", kTagInsDel));  // the list finds "c", the dictionary does not
  EXPECT_FALSE(request.has_value());
  EXPECT_EQ(TagsOf(0), (std::vector<int>{b, c, a}));
}

TEST_F(TagInsTest, DelTakesTheTagOffTheViewsEntriesOnly) {
  // In this mode the request covers only the rows in ViewIndex, so entry 0 keeps its a.
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {1, 2};
  EXPECT_FALSE(Insert("a", kTagInsDel));  // the list finds "a", the dictionary does not
  EXPECT_FALSE(request.has_value());
  EXPECT_TRUE(Insert("A", kTagInsDel));
  EXPECT_EQ(request->tag, a);
  EXPECT_EQ(request->position, kTagRemove);
  EXPECT_EQ(placed, a);
  EXPECT_EQ(TagsOf(0), (std::vector<int>{a, b}));
  EXPECT_EQ(TagsOf(1), (std::vector<int>{c}));
  // The index answers even when no entry of the view had the tag.
  EXPECT_TRUE(Insert("A", kTagInsDel));
  EXPECT_EQ(placed, a);
}

TEST_F(TagInsTest, NothingIsDoneForAnEmptyNameAnUnknownDelOrAnEmptyView) {
  const auto names = s.TagNames;
  const std::vector<Entry> entries = testing::Entries(s);
  EXPECT_FALSE(Insert("", kTagInsLast));
  EXPECT_FALSE(request.has_value());
  // Removing never creates a tag, so an unknown name gives no request at all.
  EXPECT_FALSE(Insert("Boat", kTagInsDel));
  EXPECT_FALSE(request.has_value());
  s.ViewMode = ViewKind::Filter;  // a view without rows
  EXPECT_FALSE(Insert("Boat", kTagInsFirst));
  EXPECT_TRUE(request.has_value());  // asked for, but ApplyTagToView does nothing
  // The new name is not added to the dictionary either when there is no row to take it.
  EXPECT_EQ(s.TagNames, names);
  EXPECT_EQ(s.EntryList.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(s.EntryList.Get(i).tags, entries[i].tags);
}

TEST_F(TagInsTest, ANameDifferingInCaseOnlyBecomesATagOfItsOwn) {
  EXPECT_TRUE(Insert("b", kTagInsFirst));
  // The dictionary is matched exactly: "B" is there as 2, yet "b" answers 0 and becomes 4.
  EXPECT_EQ(request->tag, 0);
  EXPECT_EQ(request->name, "b");
  const int fresh = 4;
  EXPECT_EQ(placed, fresh);
  EXPECT_EQ(s.TagNames.at(fresh), "b");
  EXPECT_EQ(TagsOf(2), std::vector<int>{fresh});
}

TEST_F(TagInsTest, CancelChangesNothing) {
  OnDialog(kTemplateTagIns, [](QDialog& d) {
    // An existing name, with kTagInsLast checked from the start: OK would have put A on entry 2 as
    // well.
    Type(d, kTagInsName, "A");
    return false;
  });
  EXPECT_FALSE(Run());
  EXPECT_FALSE(request.has_value());
  // Three tags and the place of index 0.
  EXPECT_EQ(s.TagNames.size(), 4u);
  EXPECT_EQ(TagsOf(2), std::vector<int>{});
}

// Runs the tag lists on three tags and three entries. Pick scripts the dialog, opens it and leaves
// the answer in choice; its view argument separates what the dialog does from what the command
// does with the answer.
class TagListTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Created in an order other than the sorted one. The small x shows that sorting ignores case:
    // by bytes it would come after Y.
    y = Tag("Y");
    x = Tag("x");
    b = Tag("B");
    AddEntry(20240101, "one", 1, {b});       // 0
    AddEntry(20240102, "two", 2, {y, x});    // 1
    AddEntry(20240103, "three", 3, {x, b});  // 2
  }
  // Opens the list of every tag (entry -1, kTemplateTagList) or of EntryList[entry]'s tags
  // (kTemplateEntryTags); picks row (-1: none) and presses OK, or cancels (cancel true). The choice is in
  // `choice`; OK builds its view as the commands do when view is true.
  bool Pick(int entry, int row, bool cancel = false, QStringList* shown = nullptr, bool view = true) {
    // shown is filled while the dialog is open, so it holds the list even when the script then
    // cancels.
    OnDialog(entry < 0 ? kTemplateTagList : kTemplateEntryTags, [=](QDialog& d) {
      auto* box = ItemAs<QListWidget>(d, kTagListBox);
      if (shown) *shown = Items(box);
      if (row < 0) {
        // The list opens with its first item selected, so picking none takes this step.
        box->clearSelection();
      } else {
        box->setCurrentRow(row);
      }
      return !cancel;
    });
    choice = entry < 0 ? TagListDialog(nullptr, s) : TagListDialog(nullptr, s, s.EntryList.Get(entry));
    if (choice && view) BuildTagView(s, choice->tag, choice->name);
    return choice.has_value();
  }
  int y = 0, x = 0, b = 0;
  std::optional<TagChoice> choice;
};

TEST_F(TagListTest, AllTagsSortedOrOneEntrysTagsInItsOrder) {
  QStringList shown;
  Pick(-1, 0, true, &shown);
  EXPECT_EQ(shown, (QStringList{"B", "x", "Y"}));
  Pick(1, 0, true, &shown);
  // The entry's own order; sorted, x would come first.
  EXPECT_EQ(shown, (QStringList{"Y", "x"}));
  EXPECT_EQ(dialogs, (std::vector<int>{kTemplateTagList, kTemplateEntryTags}));
}

TEST_F(TagListTest, OkBuildsTheViewOfThePickedTag) {
  EXPECT_TRUE(Pick(-1, 0));  // B
  EXPECT_EQ(choice->tag, b);
  EXPECT_EQ(choice->name, "B");
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 2}));
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewTag, b);

  // Entry 1 is not in the view the first pick left, {0, 2}, so the new view is built from the
  // whole list and not from the rows shown.
  EXPECT_TRUE(Pick(1, 1));  // x, the entry's second tag
  EXPECT_EQ(choice->tag, x);
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.ViewTag, x);
}

TEST_F(TagListTest, ThePickerAnswersTheIndexAndTouchesNoView) {
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {2};
  s.ViewTag = kFilterViewTag;
  // Row 2 holds the tag that was created first, so the answer has to be the tag's index and not
  // the row.
  EXPECT_TRUE(Pick(-1, 2, false, nullptr, false));  // Y
  EXPECT_EQ(choice->tag, y);
  EXPECT_FALSE(Pick(-1, 2, true, nullptr, false));
  // OK without a selection still answers, with tag 0 and no name, whereas Cancel gives no choice
  // at all.
  EXPECT_TRUE(Pick(-1, -1, false, nullptr, false));  // nothing selected
  EXPECT_EQ(choice->tag, 0);
  EXPECT_EQ(choice->name, "");
  EXPECT_EQ(s.ViewIndex, std::vector<int>{2});
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(s.ViewTag, kFilterViewTag);
}

TEST_F(TagListTest, CancelKeepsTheViewShown) {
  s.ViewMode = ViewKind::Refined;
  s.ViewIndex = {1};
  EXPECT_FALSE(Pick(-1, 0, true));
  EXPECT_EQ(s.ViewMode, ViewKind::Refined);
  EXPECT_EQ(s.ViewIndex, std::vector<int>{1});
}

TEST_F(TagListTest, AnEmptyListGivesAViewOfAllEntries) {
  s.EntryList.SetTags(1, {});
  QStringList shown;
  // With nothing to select the choice is tag 0, and BuildTagView then takes in the entries
  // whatever their tags.
  EXPECT_TRUE(Pick(1, -1, false, &shown));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
}

TEST_F(TagListTest, TheListLiesOverTheMainListAndSelectsItsFirstItem) {
  ListOwner owner({.DisplayScale = 2, .ListWidth = 480, .ListHeight = 600});
  OnDialog(kTemplateTagList, [](QDialog& d) {
    auto* box = ItemAs<QListWidget>(d, kTagListBox);
    // The box reaches 2 pixels past the list on each side: 480 + 2 * 2 = 484 and 600 + 2 * 2 =
    // 604.
    EXPECT_EQ(box->geometry(), QRect(-2, -2, 484, 604));
    EXPECT_EQ(ListSelection(box), 0);
    return false;
  });
  EXPECT_FALSE(TagListDialog(&owner, s).has_value());
}

}  // namespace
}  // namespace brivo::testing
