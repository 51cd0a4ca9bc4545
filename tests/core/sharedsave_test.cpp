// SPDX-License-Identifier: MIT
#include "core/log/sharedsave.h"
#include "core/log/backups.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/file/fileaccess.h"
#include "core/file/safefile_hooks.h"
#include "core/log/import.h"
#include "core/log/logfile.h"
#include "core/log/lognote.h"
#include "core/model/changes.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/savedlog.h"
#include "support/sharedlog.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using Kind = Problem::Kind;

// The expected files below show its three entries: Dentist on 1 March, Swim on the 5th and Run on
// the 9th, at indices 0, 1 and 2 once loaded. Each line ends in CR LF.
const std::string& kLog = testing::kSharedLog;
using testing::SharedSaveTest;

using testing::Draft;

// One change made while another program appended a line: the file gets both.
struct MergeCase {
  const char* name;
  // Makes the change in memory and then runs the refresh that saves it, handing back what the
  // refresh reports. It starts from a session that has not seen the outside line yet.
  std::function<ViewChange(Session&)> change;
  std::string expected;  // the file after, with the outside line "2024-03-07\tOutside\t2\tsport"
};

// One instance for each kind of change, all against the same outside version, so that the ways of
// changing a log are held to the same merge.
class MergeTest : public SharedSaveTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeTest, TheChangeIsMadeOnTheNewVersion) {
  Load();
  // In date order: where an editor puts it (a line out of order would stay where it is).
  const std::string outside = kLog.substr(0, kLog.rfind("2024-03-09")) + "2024-03-07\tOutside\t2\tsport\r\n" +
                              kLog.substr(kLog.rfind("2024-03-09"));
  // From here the file and the session differ: the session still holds three entries, the file has
  // four.
  Outside(outside);
  const ViewChange v = GetParam().change(s);
  EXPECT_TRUE(v.saved) << CliText(v.saved);
  EXPECT_TRUE(v.merged);
  EXPECT_EQ(Saved(), GetParam().expected);
  EXPECT_EQ(LogBytes(s), GetParam().expected);  // the window shows what the file holds
  // Holds for the cases that start in a filter too. The outside line moves Run from index 2 to 3,
  // so indices kept from before the merge would point at another entry.
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  // The backup holds the outside program's version, which was the file just before the save, and
  // not the older one this session had loaded.
  EXPECT_EQ(ReadFile(testing::NewestBackup(Log())), outside);  // the version replaced
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MergeTest,
    ::testing::Values(
        MergeCase{
            "Add",
            [](Session& s) {
              // The draft's number is 7 unless told otherwise, as the expected line shows. Its
              // date puts the line between Dentist and Swim, so the add is sorted in and not put
              // at the end.
              Change c;
              AddEntry(s, Draft(20240303, "Added", {"new"}), &c);
              return RefreshAfterEntryChange(s, c);
            },
            "2024-03-01\tDentist\t80\tHealth\r\n2024-03-03\tAdded\t7\tnew\r\n2024-03-05\tSwim\t1\tsport\r\n"
            "2024-03-07\tOutside\t2\tsport\r\n2024-03-09\tRun\t5\tsport\r\n"},
        MergeCase{"Edit",
                  [](Session& s) {
                    Change c;
                    // Index 1 is Swim. The new date moves the line past both the outside entry and
                    // Run, so its old line has to go from one place and the new one appear in
                    // another.
                    ReplaceEntry(s, 1, Draft(20240310, "Swim far", {"sport"}), &c);
                    return RefreshAfterEntryChange(s, c);
                  },
                  "2024-03-01\tDentist\t80\tHealth\r\n2024-03-07\tOutside\t2\tsport\r\n2024-03-"
                  "09\tRun\t5\tsport\r\n"
                  "2024-03-10\tSwim far\t7\tsport\r\n"},
        MergeCase{"Duplicate",
                  [](Session& s) {
                    Change c;
                    // The copy equals its original in every field and the file must end up with
                    // both lines: equal lines are not folded into one by the merge.
                    DuplicateEntry(s, DraftOf(s, s.View(0)), &c);
                    return RefreshAfterEntryChange(s, c);
                  },
                  "2024-03-01\tDentist\t80\tHealth\r\n2024-03-01\tDentist\t80\tHealth\r\n2024-03-"
                  "05\tSwim\t1\tsport\r\n"
                  "2024-03-07\tOutside\t2\tsport\r\n2024-03-09\tRun\t5\tsport\r\n"},
        MergeCase{"Import",
                  [](Session& s) {
                    Change c;
                    // The line's own number and tag are taken over, where the drafts above get
                    // their number from the helper.
                    ImportLine(s, "2024-03-11\tPasted\t3\tHealth", &c);
                    return RefreshAfterEntryChange(s, c);
                  },
                  "2024-03-01\tDentist\t80\tHealth\r\n2024-03-05\tSwim\t1\tsport\r\n2024-03-"
                  "07\tOutside\t2\tsport\r\n"
                  "2024-03-09\tRun\t5\tsport\r\n2024-03-11\tPasted\t3\tHealth\r\n"},
        MergeCase{"DeleteInAView",
                  [](Session& s) {
                    s.ViewMode = ViewKind::Filter;
                    // Row 0 of this view is entry 1. Swim must go; taking the row for an entry
                    // index would delete Dentist.
                    s.ViewIndex = {1, 2};
                    return DeleteFocusedRow(s, 0);
                  },
                  "2024-03-01\tDentist\t80\tHealth\r\n2024-03-07\tOutside\t2\tsport\r\n2024-03-"
                  "09\tRun\t5\tsport\r\n"},
        MergeCase{"TagOverAView",
                  [](Session& s) {
                    s.ViewMode = ViewKind::Filter;
                    // The view shows Dentist and Run, so these two get the tag, placed before the
                    // tags they have. Swim is hidden and the outside entry was never in the view,
                    // so both stay as they were.
                    s.ViewIndex = {0, 2};
                    Change c;
                    ApplyTagToView(s, 0, kTagFirst, "Week", &c);
                    return RefreshAfterTagIns(s, 0, c);
                  },
                  "2024-03-01\tDentist\t80\tWeek\tHealth\r\n2024-03-05\tSwim\t1\tsport\r\n"
                  "2024-03-07\tOutside\t2\tsport\r\n2024-03-09\tRun\t5\tWeek\tsport\r\n"},
        MergeCase{
            "TagRemovedFromAll",
            [](Session& s) {
              Change c;
              // The view shows the whole log here, so the tag comes off Swim and Run, the two
              // loaded entries that carry it.
              ApplyTagToView(s, s.TagMap.at("sport"), kTagRemove, "", &c);
              return RefreshAfterTagIns(s, 0, c);
            },
            // The outside entry was not there when the tag was taken off: it keeps it.
            "2024-03-01\tDentist\t80\tHealth\r\n2024-03-05\tSwim\t1\r\n2024-03-07\tOutside\t2\tsport\r\n"
            "2024-03-09\tRun\t5\r\n"}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// An edit is carried to the new version by the line it replaces. When that line is gone, the edit
// is reported and dropped; it is neither put on a similar line nor added as a new one.
TEST_F(SharedSaveTest, AChangeWhoseEntryIsGoneIsToldNeverGuessed) {
  Load();
  const std::string without = "2024-03-01\tDentist\t80\tHealth\r\n2024-03-09\tRun\t5\tsport\r\n";
  Outside(without);  // someone else deleted the swim
  Change c;
  // Succeeds, as the session still has the entry; the loss shows when the save meets the new
  // version.
  ASSERT_TRUE(ReplaceEntry(s, 1, Draft(20240305, "Swim long", {"sport"}), &c));
  const ViewChange v = RefreshAfterEntryChange(s, c);
  ASSERT_EQ(v.saved.problems.size(), 1u);
  EXPECT_EQ(v.saved.problems[0].kind, Kind::NotFound);
  EXPECT_EQ(Messages(v.saved)[0].text,
            "1 change could not be made: another program changed or removed the entries in '" +
                Log().string() + "'.");
  EXPECT_EQ(Saved(), without);
  // Memory follows the file: the edited line is gone from the entries too, so the next save cannot
  // bring it back.
  EXPECT_EQ(LogBytes(s), without);
}

// The edits made stay whole: a failed save keeps them to make again.
TEST_F(SharedSaveTest, EditsMadeKeepTheirLines) {
  Load();
  // An empty new line means removal and an empty old line means an add. The one in the middle
  // names a line the log does not have.
  std::vector<LineChange> edits = {{"2024-03-05\tSwim\t1\tsport", ""},
                                   {"no such line", ""},
                                   {"", "2024-03-10\tA subject longer than a short string\t1"}};
  // The result counts the changes that found no line to work on: one of these three.
  EXPECT_EQ(ApplyLineChanges(s, edits, false), 1);
  ASSERT_EQ(edits.size(), 2u);
  // The edits must be copied from and not moved out of. A list robbed of its text would leave a
  // later retry with nothing to apply.
  EXPECT_EQ(edits[0].oldLine, "2024-03-05\tSwim\t1\tsport");
  EXPECT_EQ(edits[1].newLine, "2024-03-10\tA subject longer than a short string\t1");
}

TEST_F(SharedSaveTest, AnUnchangedFileIsWrittenInPlaceOfItsOwnVersion) {
  Load();
  Change c;
  AddEntry(s, Draft(20240320, "One"), &c);
  ViewChange v = RefreshAfterEntryChange(s, c);
  EXPECT_TRUE(v.saved);
  EXPECT_FALSE(v.merged);
  // Saving the first entry also renews what the session knows of the file, so the second save
  // compares against its own version and finds no foreign change.
  AddEntry(s, Draft(20240321, "Two"), &c);
  v = RefreshAfterEntryChange(s, c);
  EXPECT_FALSE(v.merged);  // its own save is not another program's
  EXPECT_EQ(Saved(), kLog + "2024-03-20\tOne\t7\r\n2024-03-21\tTwo\t7\r\n");
  // Where an add is appended, the backup comes with the first whole write: append_posix_test.
}

TEST_F(SharedSaveTest, AFailedSaveKeepsItsChangeForTheNextSave) {
  Load();
  // The flush fails, as it does for an append and for a whole write alike.
  safeFileFault = [](SafeFileStep step) { return SafeFileFault{step == SafeFileStep::Sync ? 28 : 0}; };
  Change first;
  AddEntry(s, Draft(20240320, "First"), &first);
  EXPECT_TRUE(RefreshAfterEntryChange(s, first).saved.Has(Kind::CantCreate));
  // The failed change waits in this list, and the next save makes it together with its own.
  EXPECT_EQ(s.file.unsaved.size(), 1u);
  // The fault has to go before the second save, which would fail at the same step otherwise.
  safeFileFault = nullptr;
  // The file changes between the failure and the next save, so the kept change has to be merged as
  // well and not just written again.
  Outside(kLog.substr(0, kLog.rfind("2024-03-09")) + "2024-03-07\tOutside\t2\r\n" +
          kLog.substr(kLog.rfind("2024-03-09")));
  Change second;
  AddEntry(s, Draft(20240321, "Second"), &second);
  const ViewChange v = RefreshAfterEntryChange(s, second);
  EXPECT_TRUE(v.saved);
  EXPECT_TRUE(v.merged);
  // All three additions are there in date order: the outside line, the change that failed and the
  // new one.
  EXPECT_EQ(Saved(), kLog.substr(0, kLog.rfind("2024-03-09")) +
                         "2024-03-07\tOutside\t2\r\n2024-03-09\tRun\t5\tsport\r\n2024-03-20\tFirst\t7\r\n"
                         "2024-03-21\tSecond\t7\r\n");
  EXPECT_TRUE(s.file.unsaved.empty());
  // Exit's retry has nothing left to do.
  EXPECT_TRUE(SaveUnsaved(s).result);
}

TEST_F(SharedSaveTest, AnotherWriterHoldingTheLockIsToldAfterTheWait) {
  Load();
  // A second lock on the same log plays the other program. It has to be taken before the save
  // starts.
  LogLock other;
  ASSERT_TRUE(LockLog(other, Log().string()));
  // Keeps the test short: the save waits 50 ms for the lock and then reports Busy.
  s.file.lockWaitMs = 50;
  Change c;
  AddEntry(s, Draft(20240320, "Waits"), &c);
  const ViewChange v = RefreshAfterEntryChange(s, c);
  ASSERT_TRUE(v.saved.Has(Kind::Busy));
  EXPECT_EQ(Saved(), kLog);
  UnlockLog(other);
  // The change was kept when the lock could not be had, so the retry writes it without the user
  // making it again.
  EXPECT_TRUE(SaveUnsaved(s).result);
  EXPECT_EQ(Saved(), kLog + "2024-03-20\tWaits\t7\r\n");
}

TEST_F(SharedSaveTest, LossyLinesAreCountedAndTold) {
  Load(kLog +
       "07.03.2024\tDotted date\t1\r\n"
       "2024-02-30\tNo such day\t1\r\n"
       "2024-03-10\tDecimal\t45.80\r\n"
       "2024-03-11\tUnit\t5km\r\n"
       "2024-03-12\tHuge\t99999999999\r\n"
       "2024-03-13\tPlain\t-12\r\n"
       "2024-03-14\tNo number\t\r\n"
       "2024-03-15 noon\tText after the date\t1\r\n"
       "2024-03-16 \tA blank after it\t1\r\n");
  EXPECT_EQ(s.file.lines, 12);
  // The dotted date, the 30th of February, 45.80, 5km, the number too large and the text after a
  // date. The number -12, an empty number and a single blank after the date lose nothing that
  // counts.
  EXPECT_EQ(s.file.lossyLines, 6);
  // Just one of the two unreadable dates counts as undated. One such line in twelve does not make
  // the file something other than a log.
  EXPECT_EQ(s.file.undatedLines, 1);
  // Index 10 is the line with "noon": three entries of the shared log come before it, and seven of
  // the lines added here.
  EXPECT_EQ(s.EntryList[10].date, 20240315) << "shown at its date all the same";
  EXPECT_FALSE(s.file.notALog);
  EXPECT_TRUE(s.file.writable);
  const std::vector<Message> boxes = Messages(LoadNotices(s));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(
      boxes[0].text,
      "6 of 12 lines could not be read as written; they show as 2001-01-01 or with a cut number, and each "
      "stays in " +
          Log().string() +
          " as it is until its entry is changed\n\nline 4: 07.03.2024  Dotted date  1\nline 5: "
          "2024-02-30  No such day  1\nline 6: 2024-03-10  Decimal  45.80");
}

// The warning quotes the first three lossy lines by their line in the file (blank ones
// counted, a BOM not), their text made safe to show and cut short.
TEST_F(SharedSaveTest, TheFirstLossyLinesAreQuotedByTheirLineInTheFile) {
  // Long enough that its line has to be cut in the warning.
  const std::string longSubject(100, 'x');
  Load(
      "\xEF\xBB\xBF"
      "2024-03-01\tA\t1\r\n"
      "\r\n"
      "\t\r\n"
      "07.03.2024\tEsc\x1B[31m\t1\r\n"
      "2024-03-02\tB\t2\r\n"
      "2024-03-03\tBad \xFF byte\t4.5\r\n"
      "2024-03-04 noon\t" +
      longSubject +
      "\t1\r\n"
      "Fourth\tlossy\t1\r\n");
  EXPECT_EQ(s.file.lossyLines, 4);
  // Tabs become two blanks, and both the escape character and the byte that is no UTF-8 become
  // U+FFFD. The third quote ends with an ellipsis after 44 of its 100 letters; the fourth lossy
  // line is counted but not quoted.
  const std::vector<QuotedLine> quoted = {{4, "07.03.2024  Esc\uFFFD[31m  1"},
                                          {6, "2024-03-03  Bad \uFFFD byte  4.5"},
                                          {7, "2024-03-04 noon  " + longSubject.substr(0, 44) + "\u2026"}};
  EXPECT_EQ(s.file.lossyQuotes, quoted);
  const Result told = LoadNotices(s);
  ASSERT_EQ(told.problems.size(), 1u);
  EXPECT_EQ(told.problems[0].lines, quoted);
  // A log read in blocks numbers its lines across them.
  std::string big;
  // 300000 lines of 15 bytes make 4.5 million bytes. The empty line after them is number 300001,
  // so the late one is 300002; a count that started again with each block would give less.
  for (int i = 0; i < 300000; ++i) big += "2024-03-01\tA\t1\n";
  Load(big + "\n07.03.2024\tLate\t1\n");
  ASSERT_EQ(s.file.lossyQuotes.size(), 1u);
  EXPECT_EQ(s.file.lossyQuotes[0].line, 300002);
}

TEST_F(SharedSaveTest, AFileThatIsNoLogIsOpenedButNeverWritten) {
  // Three of the four lines have no date, and the one that does is not enough to make this a log.
  const std::string notes = "Shopping list\r\nmilk\r\n2024-03-01\tone dated line\t1\r\neggs, bread\r\n";
  Load(notes);
  EXPECT_TRUE(s.file.notALog);
  EXPECT_FALSE(s.file.writable);
  EXPECT_EQ(
      Messages(LoadNotices(s))[0].text,
      "'" + Log().string() +
          "' does not look like a Brivo log: 3 of 4 lines have no date. It is never written; a change asks "
          "for a file to save to.\n\nline 1: Shopping list\nline 2: milk\nline 4: eggs, bread");
  Change c;
  AddEntry(s, Draft(20240320, "x"), &c);
  // The refusal comes from the save and not from the edit, so the entry can be added in memory
  // while the file keeps its bytes.
  EXPECT_TRUE(RefreshAfterEntryChange(s, c).saved.Has(Kind::NotWritable));
  EXPECT_EQ(Saved(), notes);
  EXPECT_TRUE(testing::NewestBackup(Log()).empty());
}

// A date at the start is not enough: here a comma follows it where a log has a tab, so all three
// lines count as undated, the heading included.
TEST_F(SharedSaveTest, ACsvWhoseLinesStartWithADateIsNoLog) {
  Load("date,subject,number\n2024-03-07,Dentist,80\n2024-03-08,Fuel,45\n");
  EXPECT_TRUE(s.file.notALog);
  EXPECT_EQ(s.file.undatedLines, 3);
}

TEST_F(SharedSaveTest, AFileThatCouldNotBeReadIsNeverWritten) {
  // The log on disk is whole; just reading it fails. A save would put the single pasted entry in
  // place of three lines that were never seen.
  WriteFile(Log(), kLog);
  logReadFault = [](const std::string&) { return 5; };  // EIO
  const Result r = LoadLogFile(s, Log().string());
  ASSERT_TRUE(r.Has(Kind::CantOpen));
  // Keeps the path as the current file but does not open it for writing, which is why the save
  // below is refused while CurrentFile still names the log.
  KeepUnreadFile(s, Log().string());
  Change c;
  ImportLine(s, "2024-03-20\tPasted\t1", &c);
  EXPECT_TRUE(RefreshAfterEntryChange(s, c).saved.Has(Kind::NotWritable));
  EXPECT_EQ(Saved(), kLog);
  EXPECT_EQ(s.CurrentFile, Log().string());
  EXPECT_EQ(s.file.unsaved.size(), 1u);  // Exit will ask
}

TEST_F(SharedSaveTest, AMissingFileIsCreatedByTheFirstChange) {
  // No file exists at this path yet. The session is told to write there, which differs from a file
  // that exists but could not be read.
  StartNewFile(s, Log().string());
  Change c;
  AddEntry(s, Draft(20240320, "First"), &c);
  EXPECT_TRUE(RefreshAfterEntryChange(s, c).saved);
  EXPECT_EQ(Saved(), "2024-03-20\tFirst\t7\r\n");
  EXPECT_TRUE(testing::NewestBackup(Log()).empty());  // there was nothing to keep
}

TEST_F(SharedSaveTest, AReloadTakesTheNewVersionAndKeepsWhatWasNotSaved) {
  Load();
  EXPECT_FALSE(ReloadIfChanged(s).reloaded);  // nothing changed
  safeFileFault = [](SafeFileStep step) { return SafeFileFault{step == SafeFileStep::Sync ? 28 : 0}; };
  Change c;
  // The save of this entry fails at the flush, so it exists in memory and in the list of unsaved
  // changes but not in the file.
  AddEntry(s, Draft(20240320, "Unsaved"), &c);
  RefreshAfterEntryChange(s, c);
  safeFileFault = nullptr;
  // Replaces the whole log: none of the old entries may remain after the reload, while the unsaved
  // one has to.
  Outside("2024-04-01\tNew\t1\r\n");
  const Reloaded r = ReloadIfChanged(s);
  EXPECT_TRUE(r.reloaded);
  EXPECT_TRUE(r.result);
  // The expected text is in date order, so the entries are sorted before they are written out for
  // the comparison.
  SortByDate(s);
  EXPECT_EQ(LogBytes(s), "2024-03-20\tUnsaved\t7\r\n2024-04-01\tNew\t1\r\n");
  // A reload reads and does not save: the change is still waiting, though it has been applied to
  // the new entries.
  EXPECT_EQ(s.file.unsaved.size(), 1u);
  EXPECT_FALSE(ReloadIfChanged(s).reloaded);
}
// Whether the reader finds a file to be the writer's lines of its entries, in date order:
// then an add that sorts last is appended instead of writing the whole file.
struct FormCase {
  const char* name;
  std::string bytes;
  bool written;  // every line as the writer puts it, CR LF ended
  // Same-day entries count too: one without a time comes before one with a time.
  bool ordered;
};

class WrittenFormTest : public SharedSaveTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(WrittenFormTest, TheReaderTellsTheWritersOwnFile) {
  // Works on bytes in memory; no file is read or written, so a case tests just the reader's
  // judgement.
  LoadLogBytes(s, GetParam().bytes);
  const bool appendable = GetParam().written && GetParam().ordered;
  // The two flags are checked as a pair, since an append needs both. A file in the writer's form
  // but out of order must not get one, as the new line would not end up in its sorted place.
  EXPECT_EQ(s.file.writtenForm && s.file.dateOrdered, appendable);
  // What the flag promises: Brivo's own lines of the entries are the file's bytes.
  EXPECT_EQ(LogBytesFrom(s, 0) == GetParam().bytes, GetParam().written);
}

// Most of the refused files hold entries that read well but would be written with other bytes,
// such as LF line ends, a slash date or a tag given twice. A carriage return inside a subject is
// written back as it is and does not count against the file.
INSTANTIATE_TEST_SUITE_P(
    Files, WrittenFormTest,
    ::testing::Values(
        FormCase{"Empty", "", true, true}, FormCase{"Plain", kLog, true, true},
        FormCase{"TimesNegativeAndTags",
                 "2024-03-01\tA\t-5\r\n2024-03-01T08:05\tB\t0\tx\ty\r\n2024-03-01T08:05\tC\r\t12\tz\r\n",
                 true, true},
        FormCase{"OutOfDateOrder", "2024-03-02\tB\t1\r\n2024-03-01\tA\t1\r\n", true, false},
        FormCase{"TimedBeforeUntimed", "2024-03-01T08:00\tA\t1\r\n2024-03-01\tB\t1\r\n", true, false},
        FormCase{"LineFeedsOnly", "2024-03-01\tA\t1\n", false, true},
        FormCase{"NoFinalLineEnd", "2024-03-01\tA\t1\r\n2024-03-02\tB\t1", false, true},
        FormCase{"ByteOrderMark",
                 "\xEF\xBB\xBF"
                 "2024-03-01\tA\t1\r\n",
                 false, true},
        FormCase{"PaddedNumber", "2024-03-01\tA\t007\r\n", false, true},
        FormCase{"SignedNumber", "2024-03-01\tA\t+1\r\n", false, true},
        FormCase{"NoNumber", "2024-03-01\tA\r\n", false, true},
        FormCase{"EmptyNumber", "2024-03-01\tA\t\r\n", false, true},
        FormCase{"EmptyTagField", "2024-03-01\tA\t1\t\tx\r\n", false, true},
        FormCase{"TagTwice", "2024-03-01\tA\t1\tx\tx\r\n", false, true},
        FormCase{"SlashDate", "2024/03/01\tA\t1\r\n", false, true},
        FormCase{"TimeAfterBlank", "2024-03-01 08:00\tA\t1\r\n", false, true},
        FormCase{"BadTime", "2024-03-01T25:00\tA\t1\r\n", false, true},
        FormCase{"BadTimeOnARepeatedDate", "2024-03-01\tA\t1\r\n2024-03-01T08:60\tB\t1\r\n", false, true},
        FormCase{"NoSuchDay", "2024-02-30\tA\t1\r\n", false, true},
        FormCase{"EmptyLine", "2024-03-01\tA\t1\r\n\r\n", false, true},
        FormCase{"LeadingTab", "\t2024-03-01\tA\t1\r\n", false, true},
        FormCase{"TwoCarriageReturns", "2024-03-01\tA\t1\r\r\n", false, true},
        FormCase{"TextAfterTheDate", "2024-03-01x\tA\t1\r\n", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogNoteTest, ReadsBackWhatItWritesAndNothingTorn) {
  LogNote written;
  written.kind = LogNote::Kind::Written;
  // Each number is different, so two fields exchanged in writing or reading would make the
  // identities unequal.
  written.identity = {true, 1, 2, 3, 4, 5, 6};
  written.entries = 6;
  const std::string text = NoteText(written);
  const LogNote back = ParseNote(text);
  EXPECT_EQ(back.kind, LogNote::Kind::Written);
  EXPECT_EQ(back.identity, written.identity);
  EXPECT_EQ(back.entries, 6u);
  // A longer note cut short by a new one still ends at the new one's end line.
  EXPECT_EQ(ParseNote(text + "tail of an older note").kind, LogNote::Kind::Written);
  // Cuts the note at each length from 0 up to one byte short of the whole. A write broken off at
  // any of these points must read as no note, not as one with wrong numbers.
  for (std::size_t n = 0; n < text.size(); ++n)
    EXPECT_EQ(ParseNote(text.substr(0, n)).kind, LogNote::Kind::None) << n;
}

// Lines another program brought that do not read as written are told as at Open, and
// kept as they are by the save of a merge.
TEST_F(SharedSaveTest, AReloadOrAMergeThatBringsLossyLinesSaysSo) {
  Load();
  // The decimal is what makes this line lossy: its entry cannot hold 42.75 as written.
  const std::string fuel = "2024-03-06\tFuel\t42.75\r\n";
  Outside(kLog + fuel);
  const Reloaded r = ReloadIfChanged(s);
  ASSERT_TRUE(r.reloaded);
  EXPECT_TRUE(r.result.Has(Kind::LossyLines)) << CliText(r.result);

  // A second lossy line, this one because of its time with seconds, comes in by way of the merge
  // and not of a reload.
  Outside(kLog + fuel + "2024-03-07 07:30:15\tWake\t1\r\n");
  Change c;
  AddEntry(s, Draft(20240320, "Added"), &c);
  const ViewChange v = RefreshAfterEntryChange(s, c);
  EXPECT_TRUE(v.merged);
  ASSERT_EQ(v.saved.problems.size(), 1u) << CliText(v.saved);
  EXPECT_EQ(v.saved.problems[0].kind, Kind::LossyLines);
  // Counts the lossy lines of the whole new version, the one already reported at the reload
  // included.
  EXPECT_EQ(v.saved.problems[0].count, 2);
  // Both lossy lines are in the file byte for byte, though the save wrote other lines of the log
  // from its entries.
  EXPECT_EQ(Saved(), kLog + fuel + "2024-03-07 07:30:15\tWake\t1\r\n2024-03-20\tAdded\t7\r\n");
}
}  // namespace
}  // namespace brivo
namespace brivo {
namespace {

// An edit in place that keeps the size, far from both ends of a large file, with the
// modification time set back: only the change time tells.
TEST_F(SharedSaveTest, AnEditInPlaceWithItsTimeSetBackIsNotWrittenOver) {
  std::string big;
  // Six digits in each number give every line the same 26 bytes, so 90000 of them make 2340000,
  // above the 2097152 checked below, and each subject occurs once.
  for (int i = 0; i < 90000; ++i) big += "2024-03-01\tSwim " + std::to_string(100000 + i) + "\t1\r\n";
  ASSERT_GT(big.size(), std::size_t{2} << 20);
  Load(big);
  const auto mtime = fs::last_write_time(Log());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the clock's tick of file times
  // The line with index 30000, at byte 780011: far from the start and the end of the file, where a
  // check of the ends alone would not see the edit.
  const std::size_t at = big.find("Swim 130000");
  {
    // Opened for reading and writing so that the content is not truncated. The block closes the
    // stream before the time is set back; a write flushed later would change the time again.
    std::fstream f(Log(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.write("Swum", 4);
  }
  fs::last_write_time(Log(), mtime);
  // Confirms the setup: the size is the same and the time was restored, so neither can give the
  // edit away.
  ASSERT_EQ(fs::file_size(Log()), big.size());
  Change c;
  AddEntry(s, Draft(20240320, "Added"), &c);
  const ViewChange v = RefreshAfterEntryChange(s, c);
  EXPECT_TRUE(v.saved) << CliText(v.saved);
  EXPECT_TRUE(v.merged);
  // The edited word has to survive next to the added line. Had the save trusted size and time, it
  // would have kept "Swim" or not reported a merge.
  std::string expected = big;
  expected.replace(at, 4, "Swum");
  EXPECT_EQ(Saved(), expected + "2024-03-20\tAdded\t7\r\n");
}

}  // namespace
}  // namespace brivo
