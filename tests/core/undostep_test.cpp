// SPDX-License-Identifier: MIT
#include "core/undostep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/file/safefile_hooks.h"
#include "core/log/import.h"
#include "core/log/logfile.h"
#include "core/log/logreader.h"
#include "core/log/logwriter.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/savedlog.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using Kind = Problem::Kind;

// Two entries share a day, so that an entry put back in the wrong place among them shows.
const std::string kLog =
    "2024-03-01\tDentist\t80\tHealth\r\n"
    "2024-03-05\tSwim\t1\tsport\r\n"
    "2024-03-05\tGym\t2\tsport\r\n"
    "2024-03-09\tRun\t5\tsport\tHealth\r\n";

using testing::Draft;

// A change as the window makes it: the step taken before, at and after the change.
UndoStep EntryCommand(Session& s, ChangeKind kind, int index, const std::function<bool(Change&)>& apply) {
  // The step is begun while index still names the entry as it was: an edit of 'Swim' to 'Swim far'
  // is described as "Edit 'Swim'". Kinds that make a new entry pass -1.
  UndoStep step = StepBefore(s, kind, index);
  Change c;
  EXPECT_TRUE(apply(c));
  // This comes before the refresh because the refresh sorts the log by date, after which an entry
  // may have another position than the one it was changed at.
  StepApplied(s, step, c);
  const ViewChange v = RefreshAfterEntryChange(s, c);
  EXPECT_TRUE(v.saved) << CliText(v.saved);
  // The row the refresh answers is where the changed entry ended up, so it can be handed over only
  // now.
  StepRefreshed(s, step, v.row);
  return step;
}

// The row is turned into an entry index first, since the two differ in a view: with the rows {1,
// 2}, row 1 is entry 2. DeleteFocusedRow both removes and saves, so no separate refresh follows as
// in EntryCommand.
UndoStep DeleteRow(Session& s, int row) {
  UndoStep step = StepBefore(s, ChangeKind::Delete, s.EntryOfRow(row));
  Change c;
  const ViewChange v = DeleteFocusedRow(s, row, &c);
  EXPECT_TRUE(v.saved) << CliText(v.saved);
  StepApplied(s, step, c);
  return step;
}

UndoStep TagView(Session& s, std::string_view name, int position) {
  UndoStep step = StepBefore(s, ChangeKind::Tag, -1);
  Change c;
  // Removing needs the index of a tag that exists, and at() throws if the name is unknown. For the
  // other positions 0 is passed along with the name, so that a new tag such as 'Fitness' can be
  // given.
  const int tag = position == kTagRemove ? s.TagMap.at(std::string(name)) : 0;
  // The answer must be above zero: a tag change that touches no entry would leave nothing to undo.
  EXPECT_GT(ApplyTagToView(s, tag, position, name, &c), 0);
  StepApplied(s, step, c);
  EXPECT_TRUE(RefreshAfterTagIns(s, 0, c).saved);
  return step;
}

// The rows are entry indexes. Just the mode and the rows are set; the view's totals are not worked
// out here.
void FilterView(Session& s, std::vector<int> rows) {
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = std::move(rows);
}

class UndoStepTest : public testing::SavedLogTest {
 protected:
  void Load(const std::string& bytes = kLog) { LoadBytes(bytes); }
  // Undo, then redo: the file as it was before the change, then as it was after it.
  void ExpectUndoRedo(UndoStep& step, const std::string& before, const std::string& after) {
    // File and session are compared separately, because a step could restore one and leave the
    // other behind. The step is passed on to RedoChange as UndoChange left it.
    StepOutcome undone = UndoChange(s, step);
    EXPECT_TRUE(undone.done) << CliText(undone.view.saved);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(LogBytes(s), before);
    // The undo shows all entries again, also when the change was made in a filter view.
    EXPECT_EQ(s.ViewMode, ViewKind::All);
    StepOutcome redone = RedoChange(s, step);
    EXPECT_TRUE(redone.done) << CliText(redone.view.saved);
    EXPECT_EQ(Saved(), after);
    EXPECT_EQ(LogBytes(s), after);
  }
};

// One change and the view it is made in. A null setUp means the plain full list over kLog; any
// other case runs on kOneADay. The field what is the exact description the step must carry.
struct StepCase {
  const char* name;
  std::function<void(Session&)> setUp;  // a view or a column sort the change is made in, on kOneADay
  std::function<UndoStep(Session&)> change;
  std::string what;
};

// gtest finds this overload by argument-dependent lookup and prints the name in a failure rather
// than the bytes of the object.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface is used because UndoStepTest already derives from gtest's Test; TestWithParam
// would bring in a second Test base.
class EveryStepTest : public UndoStepTest, public ::testing::WithParamInterface<StepCase> {};

// A change made in a sorted list writes entries of one day in the column's order (and a
// tag change the whole file in it): the sorted cases have one entry a day.
const std::string kOneADay =
    "2024-03-01\tDentist\t80\tHealth\r\n"
    "2024-03-05\tSwim\t1\tsport\r\n"
    "2024-03-06\tGym\t2\tsport\r\n"
    "2024-03-09\tRun\t5\tsport\tHealth\r\n";

// The log of bytes as every save but a tag change in a sorted list writes it: by date.
std::string ByDate(const std::string& bytes) {
  // The lines are parsed into a session of their own, so the one under test is not touched.
  Session other;
  for (std::size_t at = 0; at < bytes.size();) {
    // Each line has to end in "\r\n". Without one, find gives npos and the sum below would wrap
    // round instead of ending the loop.
    const std::size_t end = bytes.find("\r\n", at);
    other.EntryList.push_back(ReadLogLine(other, std::string_view(bytes).substr(at, end - at)));
    at = end + 2;
  }
  SortByDate(other);
  return LogBytes(other);
}

TEST_P(EveryStepTest, UndoGivesTheFileBeforeAndRedoTheFileAfter) {
  const std::string before = GetParam().setUp ? kOneADay : kLog;
  Load(before);
  if (GetParam().setUp) GetParam().setUp(s);
  UndoStep step = GetParam().change(s);
  EXPECT_EQ(step.what, GetParam().what);
  // A tag change in a sorted list saves in the column's order, while undo and redo write by date.
  // Putting the saved bytes in date order gives one expected text for all cases.
  const std::string after = ByDate(Saved());
  // If the change had altered nothing, the undo and redo checks below would pass without proving
  // anything.
  ASSERT_NE(after, before);
  ExpectUndoRedo(step, before, after);
  ExpectUndoRedo(step, before, after);  // and again: the step keeps fitting
}

// Sorts by the subject with row 0 focused. On kOneADay the order becomes Dentist, Gym, Run, Swim,
// so row 3 is Swim in the delete case.
const auto kSortBySubject = [](Session& s) { SortViewByColumn(s, 3, 0); };

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryStepTest,
    ::testing::Values(
        StepCase{"Add", nullptr,
                 [](Session& s) {
                   return EntryCommand(s, ChangeKind::Add, -1, [&](Change& c) {
                     return AddEntry(s, Draft(20240305, "Added", {"new"}), &c) >= 0;
                   });
                 },
                 "Add 'Added'"},
        StepCase{"EditOfTheFirstOfTwoOnADay", nullptr,
                 [](Session& s) {
                   // Swim is the first of the two entries on 5 March and moves to the 8th. The
                   // undo has to put it back in front of Gym; a sort by date alone could not tell
                   // the two apart.
                   return EntryCommand(s, ChangeKind::Edit, 1, [&](Change& c) {
                     return ReplaceEntry(s, 1, Draft(20240308, "Swim far", {"sport"}), &c);
                   });
                 },
                 "Edit 'Swim'"},
        StepCase{"EditInASortedList", kSortBySubject,
                 [](Session& s) {
                   const int gym = 1;  // Dentist, Gym, Run, Swim
                   // The index is Gym's place in the sorted list, not in the file. The refresh
                   // then returns to date order, where the entry belongs on 2 March, so the step
                   // must not rely on the old position.
                   return EntryCommand(s, ChangeKind::Edit, gym, [&](Change& c) {
                     return ReplaceEntry(s, gym, Draft(20240302, "Gym early"), &c);
                   });
                 },
                 "Edit 'Gym'"},
        StepCase{"Duplicate", nullptr,
                 [](Session& s) {
                   // The draft is taken from Gym, the second entry of its day, so the log then
                   // holds two entries alike in content and the undo must leave one of them.
                   return EntryCommand(s, ChangeKind::Duplicate, -1, [&](Change& c) {
                     return DuplicateEntry(s, DraftOf(s, s.View(2)), &c) >= 0;
                   });
                 },
                 "Duplicate 'Gym'"},
        StepCase{"Paste", nullptr,
                 [](Session& s) {
                   return EntryCommand(s, ChangeKind::Import, -1, [&](Change& c) {
                     return ImportLine(s, "2024-03-04\tPasted\t3\tHealth", &c).ok();
                   });
                 },
                 "Paste 'Pasted'"},
        StepCase{"DeleteOfTheFirstOfTwoOnADay", nullptr, [](Session& s) { return DeleteRow(s, 1); },
                 "Delete 'Swim'"},
        StepCase{"DeleteInAView",
                 [](Session& s) {
                   // The view holds Swim and Gym. Row 1 of it is entry 2, so Gym is deleted; a row
                   // used as an entry index would take Swim.
                   FilterView(s, {1, 2});
                 },
                 [](Session& s) { return DeleteRow(s, 1); }, "Delete 'Gym'"},
        StepCase{"DeleteInASortedList", kSortBySubject, [](Session& s) { return DeleteRow(s, 3); },
                 "Delete 'Swim'"},
        StepCase{"TagOnAView",
                 [](Session& s) {
                   // Two of the four entries are in the view, and the tag must reach these and
                   // leave Dentist and Run alone.
                   FilterView(s, {1, 2});
                 },
                 [](Session& s) { return TagView(s, "Fitness", kTagFirst); }, "tag 'Fitness' on 2 entries"},
        StepCase{"UntagEveryEntry", nullptr, [](Session& s) { return TagView(s, "Health", kTagRemove); },
                 "untag 'Health' on 2 entries"},
        StepCase{"TagInASortedList", kSortBySubject, [](Session& s) { return TagView(s, "sport", kTagLast); },
                 "tag 'sport' on 2 entries"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files with lines a save would not write the same: each line is kept as it was read
// while its entry is not changed, so a paste and its undo give back the very bytes.
struct FormCase {
  // The bytes of a log file in one unusual form, which must survive the pastes unchanged.
  const char* name;
  std::string bytes;
};
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class KeptLinesTest : public UndoStepTest, public ::testing::WithParamInterface<FormCase> {
 protected:
  // Pastes one line the way a user's paste does, with the save and the refresh included.
  UndoStep Paste(const std::string& line) {
    return EntryCommand(s, ChangeKind::Import, -1, [&](Change& c) { return ImportLine(s, line, &c).ok(); });
  }
  // The file without the pasted line and its line end.
  static std::string Without(std::string bytes, const std::string& line) {
    const std::size_t at = bytes.find(line);
    // A missing line gives a text that cannot equal the original, so the comparison fails and its
    // message names the line.
    if (at == std::string::npos) return "(no " + line + ") " + bytes;
    std::size_t end = at + line.size();
    // The line's own end goes with it, whichever of the two kinds the save chose. If the line is
    // the last and has no end, end equals the size, which compare allows, and nothing more is cut.
    if (bytes.compare(end, 2, "\r\n") == 0)
      end += 2;
    else if (bytes.compare(end, 1, "\n") == 0)
      end += 1;
    return bytes.erase(at, end - at);
  }
};

TEST_P(KeptLinesTest, PastesKeepEveryLineAndTheirUndoGivesTheFileBack) {
  const std::string original = GetParam().bytes;
  Load(original);
  // Both dates lie between 1 and 9 March, the dates found in each form, so the lines go in among
  // kept ones rather than just at an end.
  const std::string first = "2024-03-04\tPasted\t3\tHealth", second = "2024-03-06\tAgain\t4";
  UndoStep one = Paste(first);
  EXPECT_EQ(Without(Saved(), first), original);
  UndoStep two = Paste(second);  // the second save keeps them too
  EXPECT_EQ(Without(Without(Saved(), second), first), original);
  // Two saves have run, yet the newest backup still holds the file as it was loaded: the second
  // save did not put its own predecessor there.
  EXPECT_EQ(ReadFile(testing::NewestBackup(Log())), original);
  // The newest paste is undone first, so each undo meets the log its step left.
  EXPECT_TRUE(UndoChange(s, two).done);
  EXPECT_TRUE(UndoChange(s, one).done);
  EXPECT_EQ(Saved(), original);
  EXPECT_EQ(LogBytes(s), original);
}

// Writing these lines anew from their fields would lose something: 42.75 is kept as the number 42,
// and "02" has a zero that the number 2 lacks. In EqualLinesOfTwoLineEnds three lines have the
// same text and differ only in their ends, so text alone does not tell which end belongs where.
INSTANTIATE_TEST_SUITE_P(
    Forms, KeptLinesTest,
    ::testing::Values(
        FormCase{"DecimalNumber", "2024-03-01\tFuel\t42.75\tcar\r\n2024-03-09\tRun\t5\r\n"},
        FormCase{"TimeWithSeconds", "2024-03-01 07:30:15\tWake\t1\r\n2024-03-09\tRun\t5\r\n"},
        FormCase{"CommentLines",
                 "# fuel log\r\n2024-03-01\tA\t1\r\n# march\r\n2024-03-09\tB\t2\r\n2024-03-10\tC\t2\r\n"},
        FormCase{"TwoEqualComments",
                 "# x\r\n2024-03-01\tA\t1\r\n# x\r\n2024-03-09\tB\t2\r\n2024-03-10\tC\t2\r\n"},
        FormCase{"NumberBeyond32Bits", "2024-03-01\tBig\t99999999999\r\n2024-03-09\tRun\t-0\r\n"},
        FormCase{"SpreadsheetHeader", "Date\tSubject\tNumber\r\n2024-03-01\tA\t1\r\n2024-03-09\tB\t2\r\n"},
        FormCase{"TextAnEditorAdded", "2024-03-01\tA\t1\r\nbuy milk\r\n2024-03-09\tB\t2\r\n"},
        FormCase{"LineFeedEnds", "2024-03-01\tA\t1\n2024-03-09\tB\t2\n"},
        FormCase{"SlashDatesAndShortFields",
                 "2024/3/1\tA\r\n2024/03/09\tB\t2\t\tx\tx\r\n\t2024-03-10\tC\t02\r\n"},
        FormCase{"OutOfDateOrder", "2024-03-09\tB\t2\r\n2024-03-01\tA\t1\r\n2024-03-05\tC\t3\r\n"},
        FormCase{"ByteOrderMarkAndNoLastLineEnd",
                 "\xEF\xBB\xBF"
                 "2024-03-01\tA\t1\r\n2024-03-09\tB\t2"},
        FormCase{"EqualLinesOfTwoLineEnds",
                 "2024-03-01\tA\t1\n2024-03-01\tA\t1\r\n2024-03-01\tA\t1\n2024-03-09\tB\t2\n"},
        FormCase{"MixedLineEnds",
                 "2024-03-01\tA\t1\r\n2024-03-02\tC\t3\n2024-03-09\tB\t2\r\n2024-03-10\tD\t1\r"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoStepTest, AnEditWritesTheEntryInBrivosFormAndItsUndoTheLineAsItWas) {
  const std::string original = "2024-03-01\tFuel\t42.75\tcar\r\n2024-03-09\tRun\t5\r\n";
  Load(original);
  UndoStep step = EntryCommand(s, ChangeKind::Edit, 0, [&](Change& c) {
    // Every field but the subject is passed back as the draft gives it, so other differences in
    // the saved line come from writing it anew.
    EntryDraft d = DraftOf(s, s.View(0));
    d.subject = "Fuel up";
    return ReplaceEntry(s, 0, d, &c);
  });
  // The fraction goes although the number was not edited, while the untouched Run line stays as
  // read.
  EXPECT_EQ(Saved(), "2024-03-01\tFuel up\t42\tcar\r\n2024-03-09\tRun\t5\r\n");
  // The undo must bring back 42.75, which the edited entry's number 42 no longer holds, so the
  // step has to carry the old line's text.
  ExpectUndoRedo(step, original, "2024-03-01\tFuel up\t42\tcar\r\n2024-03-09\tRun\t5\r\n");
}

TEST_F(UndoStepTest, StepsOfMixedKindsGoBackAndForthInOrder) {
  Load();
  std::vector<UndoStep> steps;
  // files[i] is the file before step i and files[i + 1] the file after it; the list starts with
  // the loaded file and ends one longer than steps.
  std::vector<std::string> files{Saved()};
  steps.push_back(EntryCommand(s, ChangeKind::Add, -1, [&](Change& c) {
    return AddEntry(s, Draft(20240305, "Added", {"sport"}), &c) >= 0;
  }));
  files.push_back(Saved());
  steps.push_back(TagView(s, "sport", kTagRemove));  // the added entry too
  files.push_back(Saved());
  // Three entries now share 5 March at the indexes 1 to 3. The middle one moves to the 2nd and so
  // becomes entry 1, changing the positions the earlier steps saw.
  steps.push_back(EntryCommand(s, ChangeKind::Edit, 2,
                               [&](Change& c) { return ReplaceEntry(s, 2, Draft(20240302, "Moved"), &c); }));
  files.push_back(Saved());
  steps.push_back(DeleteRow(s, 0));
  files.push_back(Saved());

  // The test runs before the decrement, so i goes from 3 down to 0 and the unsigned counter is not
  // used after it wraps.
  for (std::size_t i = steps.size(); i-- > 0;) {
    // A step that fails ends the test, since the steps before it expect the log its undo leaves.
    ASSERT_TRUE(UndoChange(s, steps[i]).done) << steps[i].what;
    EXPECT_EQ(Saved(), files[i]) << "after undoing " << steps[i].what;
  }
  for (std::size_t i = 0; i < steps.size(); ++i) {
    ASSERT_TRUE(RedoChange(s, steps[i]).done) << steps[i].what;
    EXPECT_EQ(Saved(), files[i + 1]) << "after redoing " << steps[i].what;
  }
}

// The entry the undo touched is selected: the one put back, or the end row for one removed.
TEST_F(UndoStepTest, UndoSelectsTheEntryItTouched) {
  Load();
  UndoStep deleted = DeleteRow(s, 2);
  // Gym belongs behind Swim on the same day; put back in front of it, the answer would be 1.
  EXPECT_EQ(UndoChange(s, deleted).view.row, 2);
  UndoStep added = EntryCommand(s, ChangeKind::Add, -1,
                                [&](Change& c) { return AddEntry(s, Draft(20240302, "Added"), &c) >= 0; });
  EXPECT_EQ(UndoChange(s, added).view.row, 4);  // the end row
}

TEST_F(UndoStepTest, AStepFindsItsEntriesInAFileAnotherProgramChanged) {
  Load();
  UndoStep tagged = TagView(s, "Health", kTagLast);
  UndoStep deleted = DeleteRow(s, 0);
  // Another program puts a line first: every position moves by one.
  const std::string outside = "2024-02-01\tOutside\t1\tHealth\r\n" + Saved();
  // The new text is written beside the log and then renamed over it, so the log is replaced as a
  // whole.
  WriteFile(TempDir() / "o.tmp", outside);
  fs::rename(TempDir() / "o.tmp", Log());
  // Without the reload the session would still hold the old entries, and the undo would not be
  // tested against moved positions.
  ASSERT_TRUE(ReloadIfChanged(s).reloaded);

  // Dentist was entry 0 when it was deleted and now belongs at 1, behind the outside line.
  ASSERT_TRUE(UndoChange(s, deleted).done);
  ASSERT_TRUE(UndoChange(s, tagged).done);
  // Outside keeps its Health tag, as do Dentist and Run, which had it before the change. The undo
  // takes the tag from the entries the step gave it to, here Swim and Gym, not from all that carry
  // it.
  EXPECT_EQ(Saved(), "2024-02-01\tOutside\t1\tHealth\r\n" + kLog);
}

TEST_F(UndoStepTest, AStepWhoseEntryIsGoneChangesNothing) {
  Load();
  UndoStep added = EntryCommand(s, ChangeKind::Add, -1,
                                [&](Change& c) { return AddEntry(s, Draft(20240302, "Added"), &c) >= 0; });
  WriteFile(TempDir() / "o.tmp", kLog);  // the other program dropped the added line
  fs::rename(TempDir() / "o.tmp", Log());
  ASSERT_TRUE(ReloadIfChanged(s).reloaded);
  const StepOutcome out = UndoChange(s, added);
  EXPECT_FALSE(out.done);
  // The flag lost tells that the step's entry is no longer in the log, which the caller can tell
  // apart from a save that failed.
  EXPECT_TRUE(out.lost);
  EXPECT_TRUE(out.view.saved.Has(Kind::NotFound));
  EXPECT_EQ(Saved(), kLog);
}

TEST_F(UndoStepTest, AFailedSaveLeavesTheSessionAsBeforeTheUndo) {
  Load();
  UndoStep deleted = DeleteRow(s, 1);
  const std::string after = Saved();
  // Only the rename step gets a nonzero fault; the others get 0 and go through. The undo thus
  // fails late in the save.
  safeFileFault = [](SafeFileStep step) { return SafeFileFault{step == SafeFileStep::Rename ? 28 : 0}; };
  const StepOutcome out = UndoChange(s, deleted);
  // The hook is global, so it is cleared before anything else saves: the second undo below needs a
  // working save.
  safeFileFault = nullptr;
  EXPECT_FALSE(out.done);
  EXPECT_FALSE(out.view.saved);
  EXPECT_EQ(Saved(), after);
  // The entry put back in memory must be taken out again, or session and file would differ.
  EXPECT_EQ(LogBytes(s), after);
  EXPECT_TRUE(s.file.unsaved.empty()) << "an undo that failed is not made by the next save";
  ASSERT_TRUE(UndoChange(s, deleted).done);  // the step still applies
  EXPECT_EQ(Saved(), kLog);
}

}  // namespace
}  // namespace brivo

namespace brivo {
namespace {

// After a reload the history keeps what can still be taken back one step after the other:
// an edit of an added entry needs the add's entry as the edit left it.
TEST_F(UndoStepTest, AReloadKeepsTheStepsThatStillApply) {
  Load();
  std::vector<UndoStep> steps;
  steps.push_back(EntryCommand(s, ChangeKind::Add, -1,
                               [&](Change& c) { return AddEntry(s, Draft(20240302, "Added"), &c) >= 0; }));
  steps.push_back(EntryCommand(s, ChangeKind::Edit, 1, [&](Change& c) {
    // Added is entry 1, behind Dentist, and stays there on its new date, 3 March.
    return ReplaceEntry(s, 1, Draft(20240303, "Added later"), &c);
  }));
  steps.push_back(DeleteRow(s, 0));
  EXPECT_EQ(StepsThatApply(s, steps, true), 3u);
  const std::string file = Saved();

  // Another program edits the entry of the first two steps: only the last still applies.
  std::string outside = file;
  // Both texts have 11 characters, and just the subject changes. If the old words were not in the
  // file, replace would throw on the npos position.
  outside.replace(outside.find("Added later"), 11, "Other words");
  WriteFile(TempDir() / "o.tmp", outside);
  fs::rename(TempDir() / "o.tmp", Log());
  ASSERT_TRUE(ReloadIfChanged(s).reloaded);
  // Taken from the newest step back, the delete of Dentist can still be undone. The edit looks for
  // 'Added later' and does not find it, and the add before it depends on that edit, so one step
  // remains.
  EXPECT_EQ(StepsThatApply(s, steps, true), 1u);
  EXPECT_EQ(LogBytes(s), outside) << "the check leaves the log alone";
}

}  // namespace
}  // namespace brivo
