// SPDX-License-Identifier: MIT
// The command table: what applies where, the refresh after a change of entries, Del and
// Out, WidthFix and WidthSave, Open, and the desktop keys.
#include <QAction>
#include <QClipboard>
#include <QDateEdit>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "app/askedboxes.h"
#include "app/columns.h"
#include "app/commands.h"
#include "app/dialogs/dialogframe.h"
#include "app/dialogs/entryeditor.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/rows.h"
#include "app/uitest.h"
#include "core/file/safefile_hooks.h"
#include "core/model/session.h"
#include "core/rules/matching.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// Runs the window's commands end to end: a test writes a log and starts the window on it, puts the
// focus or a view in place, runs a command by its id or by a key, and compares what came out. The
// outcome is read from the session s, the list model, the status line, the stored settings in key
// and the log file. Dialogs and message boxes are answered by fakes that record them, so a fake or
// a queued answer has to be in place before the command that meets it. The records add up within a
// test until they are cleared.
const std::vector<std::string> kTagged = {"2024-06-01\tA\t4\tx", "2024-06-05\tB\t5\tx\ty",
                                          "2024-06-09\tC\t6\ty", "2024-06-12\tD\t0\tz"};

class CommandTest : public UiTest {
 protected:
  // The clipboard hook goes in after the base set-up, because InstallWindowFakes assigns a fresh
  // Services and would drop a hook set earlier. The pasted line is dated after every entry of
  // kTagged, so it sorts last.
  void SetUp() override {
    UiTest::SetUp();
    services.clipboardText = []() -> std::optional<std::string> { return "2024-06-20\tPasted\t3\tx"; };
  }
  // Shows the entries tagged `tag` as a filtered view, the end row selected.
  void FilterByTag(const std::string& tag) {
    // Builds the view straight on the session, without the filter dialog. The tag must be in the
    // log, as TagMap.at throws for an unknown name. ShowRows gets the number of view rows, which
    // is the index of the end row: for tag x the view holds A and B in rows 0 and 1, and row 2 is
    // selected.
    FilterCriteria c;
    c.tag = s.TagMap.at(tag);
    BuildView(s, c, false);
    Rows().ShowRows(static_cast<int>(s.ViewIndex.size()));
  }
  // The write time shows whether the log was written at all; comparing contents would miss a
  // rewrite with the same bytes.
  std::filesystem::file_time_type Stamp() { return std::filesystem::last_write_time(LogPath()); }
  std::string Log() { return ReadFile(LogPath()); }
};

// Each command is refused by name in the status line and leaves the view, the entries and the file
// alone. The clipboard hook offers a valid line, so a Paste that got through would add an entry.
TEST_F(CommandTest, NextViewRefusesEveryEntryCommand) {
  StartWith(kTagged);
  const std::string before = Log();
  const struct {
    int id;
    const char* name;
  } refused[] = {{kCmdEdit, "Edit"},     {kCmdAdd, "Add"},         {kCmdDupli, "Dupli"},   {kCmdDel, "Del"},
                 {kCmdOut, "Out"},       {kCmdFilter, "Filter"},   {kCmdTagIns, "TagIns"}, {kCmdTag, "Tag"},
                 {kCmdSaveAs, "SaveAs"}, {kCmdReverse, "Reverse"}, {kCmdPaste, "Paste"}};
  // Any dialog would be accepted, so a command that slipped past the refusal would go on to change
  // something, and the checks below would see it.
  OnDialog([](QDialog&, int) { return static_cast<int>(QDialog::Accepted); });
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    // Next runs again in every round, so each command starts from that view whatever the one
    // before did.
    Command(kCmdNext);
    ASSERT_EQ(s.ViewMode, ViewKind::Next);
    Focus(1);
    const int rows = Model().rowCount();
    Command(c.id);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Status(), std::string(c.name) + ": not in the Next view (Esc returns to the entries).");
    EXPECT_EQ(s.ViewMode, ViewKind::Next);
    EXPECT_EQ(Model().rowCount(), rows);
    EXPECT_EQ(s.EntryList.size(), 4u);
  }
  EXPECT_EQ(Log(), before);
}

// The Next view still allows what changes no entry. Its rows are of two sorts, told apart by
// NextList: a tag row has a tag other than 0, the today row has 0. The loops look the row up
// instead of assuming where it stands.
TEST_F(CommandTest, NextViewCommandsThatWork) {
  StartWith(kTagged);
  Command(kCmdNext);
  // View on a tag row shows that Next row.
  int tagRow = 0;
  while (s.NextList[tagRow].tag == 0) ++tagRow;
  Focus(tagRow);
  Command(kCmdView);
  EXPECT_EQ(dialogs, std::vector<int>{kTemplateEntry});
  Command(kCmdOption);
  Command(kCmdTagList);
  EXPECT_EQ(dialogs, (std::vector<int>{kTemplateEntry, kTemplateOptions, kTemplateTagList}));
  EXPECT_EQ(s.ViewMode, ViewKind::Next);
  Command(kCmdWidthFix);
  EXPECT_TRUE(Window().Columns().WidthFix());
  Command(kCmdHome);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  // Home leaves the focus on the end row: four entries take rows 0 to 3, so that is row 4.
  EXPECT_EQ(Focused(), 4);
  // View on the today row does nothing.
  Command(kCmdNext);
  int today = 0;
  while (s.NextList[today].tag != 0) ++today;
  Focus(today);
  // The record still holds the three dialogs from above, so it is emptied to show that this View
  // adds none.
  dialogs.clear();
  Command(kCmdView);
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(CommandTest, OpenWorksInTheNextViewAndShowsAllEntries) {
  StartWith(kTagged);
  const auto other = TempDir() / "other.txt";
  WriteFile(other, "2024-01-01\tOther\t1\r\n");
  // Stands in for the file prompt: it writes the path into the caller's buffer and returns true.
  // The path needs one more place for its closing zero, hence size() + 1 against nMaxFile; a path
  // that doesn't fit returns false, as a cancelled prompt does.
  services.fileDialog = [other](FileNameRecord& r, bool) {
    const std::u16string path = other.u16string();
    if (path.size() + 1 > r.nMaxFile) return false;
    std::copy(path.begin(), path.end(), r.lpstrFile);
    r.lpstrFile[path.size()] = 0;
    return true;
  };
  Command(kCmdNext);
  Command(kCmdOpen);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(s.CurrentFile, other.string());
  EXPECT_EQ(key.values["OpenFile"].text, other.string());
  // One entry and the end row make two rows, with the focus on the end row.
  EXPECT_EQ(Model().rowCount(), 2);
  EXPECT_EQ(Focused(), 1);
  EXPECT_EQ(Header(3), "Subj:1");
}

// A file prompt that answers path (nothing when empty) and counts how often it asked.
void AnswerFilePrompts(Services& services, const std::filesystem::path& path, int* asked = nullptr,
                       std::u16string* initial = nullptr) {
  // The hook keeps its own copy of path but only the pointers to asked and initial, so those
  // variables must live as long as the hook can be called.
  services.fileDialog = [path, asked, initial](FileNameRecord& r, bool) {
    if (asked) ++*asked;
    // Read before the answer overwrites it: the same buffer carries the proposed name in and the
    // chosen name out.
    if (initial) *initial = r.lpstrFile;
    const std::u16string answer = path.u16string();
    if (answer.empty() || answer.size() + 1 > r.nMaxFile) return false;
    std::copy(answer.begin(), answer.end(), r.lpstrFile);
    r.lpstrFile[answer.size()] = 0;
    return true;
  };
}

// Neither way of failing may touch the open log, its entries or the stored OpenFile. They differ
// in what the user sees: cancelling is silent, a missing file brings up one error box.
TEST_F(CommandTest, OpenCancelledOrUnreadableChangesNothing) {
  StartWith(kTagged);
  const std::string file = s.CurrentFile;
  int asked = 0;
  AnswerFilePrompts(services, {}, &asked);
  Command(kCmdOpen);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(messages.shown.empty());  // a cancelled prompt says nothing

  const auto missing = TempDir() / "missing.txt";
  AnswerFilePrompts(services, missing);
  Command(kCmdOpen);
  ExpectAsked(messages, {ErrorBox("Can't open '" + missing.string() + "': there is no such file.")});
  EXPECT_EQ(s.CurrentFile, file);
  EXPECT_EQ(s.EntryList.size(), 4u);
  EXPECT_EQ(key.values["OpenFile"].text, file);
}

TEST_F(CommandTest, SaveAsOffersTheCurrentFileAndAsksBeforeLoadingTheCopy) {
  StartWith(kTagged);
  const std::string home = s.CurrentFile;
  const std::string before = Log();
  const auto copy = TempDir() / "copy.txt";
  std::u16string initial;
  AnswerFilePrompts(services, copy, nullptr, &initial);
  // Cancel declines the question after the save: the copy is written, but the session stays on the
  // old log.
  messages.answers = {MsgResult::Cancel};
  Command(kCmdSaveAs);
  EXPECT_EQ(initial, std::filesystem::path(home).u16string());
  ExpectAsked(messages, {LoadSavedBox()});
  EXPECT_EQ(ReadFile(copy), before);
  EXPECT_EQ(s.CurrentFile, home);
  EXPECT_EQ(s.EntryList.size(), 4u);

  // Agreed, from a view: the view's rows become the log.
  FilterByTag("z");
  // The queue was used up by the first save, so the box now answers Ok, which counts as agreement.
  // The view of tag z holds D alone, so the copy is overwritten with that one line and becomes the
  // open log, while the old log keeps its four entries.
  Command(kCmdSaveAs);
  EXPECT_EQ(s.CurrentFile, copy.string());
  EXPECT_EQ(key.values["OpenFile"].text, copy.string());
  EXPECT_EQ(ReadFile(copy), "2024-06-12\tD\t0\tz\r\n");
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Model().rowCount(), 2);
  EXPECT_EQ(Focused(), 1);
  EXPECT_EQ(Log(), before);
}

// Covers three failures: nothing to save, a file that can't be created, and a copy that can't be
// read back. After each of the last two the session must still be on the log it had.
TEST_F(CommandTest, SaveAsFailuresShowTheirMessagesInOrder) {
  StartWith({});
  const auto out = TempDir() / "out.txt";
  AnswerFilePrompts(services, out);
  Command(kCmdSaveAs);  // an empty log
  ExpectAsked(messages, {WarningBox("File Save Error.")});
  EXPECT_FALSE(std::filesystem::exists(out));

  StartWith(kTagged);
  const std::string home = s.CurrentFile;
  messages.shown.clear();
  // The parent folder doesn't exist, so creating the file fails. Two boxes follow, first the cause
  // with the path, then the general save error.
  const auto uncreatable = TempDir() / "no-such-folder" / "out.txt";
  AnswerFilePrompts(services, uncreatable);
  Command(kCmdSaveAs);
  ASSERT_EQ(messages.shown.size(), 2u);
  // rfind with position 0 tests for a prefix. The error number after the bracket is left out of
  // the comparison.
  EXPECT_EQ(messages.shown[0].text.rfind("Can't create " + uncreatable.string() + " .(", 0), 0u);
  EXPECT_EQ(messages.shown[0].caption, "error");
  EXPECT_EQ(messages.shown[1].text, "File Save Error.");
  EXPECT_EQ(s.CurrentFile, home);

  // The copy vanishes while the question is up: it cannot be read back.
  messages.shown.clear();
  AnswerFilePrompts(services, out);
  // Replaces the queued fake for the rest of the test. The box comes up after the copy is written
  // and before it is read, so removing the file here makes exactly the reading fail.
  services.messageBox = [this, out](const MessageRequest& r) {
    messages.shown.push_back(r);
    std::filesystem::remove(out);
    return MsgResult::Ok;
  };
  Command(kCmdSaveAs);
  ExpectAsked(messages,
              {LoadSavedBox(), ErrorBox("Can't open '" + out.string() + "': there is no such file.")});
  // The failed load leaves the entries and the stored OpenFile as they were, so the next start
  // still finds the old log.
  EXPECT_EQ(s.EntryList.size(), 4u);
  EXPECT_EQ(key.values["OpenFile"].text, home);
}

// The refusal has to come before the file prompt, not after the user has picked a name, so the
// test counts the prompts.
TEST_F(CommandTest, SaveAsInTheNextViewDoesNotAsk) {
  StartWith(kTagged);
  int asked = 0;
  AnswerFilePrompts(services, TempDir() / "out.txt", &asked);
  Command(kCmdNext);
  Command(kCmdSaveAs);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(std::filesystem::exists(TempDir() / "out.txt"));
}

TEST_F(CommandTest, NoEntryToWorkOn) {
  StartWith({});
  // With an empty log the one row is the end row, so these commands have no entry to open a dialog
  // on.
  for (int id : {kCmdView, kCmdEdit, kCmdDupli, kCmdTag}) {
    Command(id);
    EXPECT_TRUE(dialogs.empty()) << id;
  }
  StartWith(kTagged);
  Focus(4);  // the end row
  for (int id : {kCmdView, kCmdEdit, kCmdDupli, kCmdTag}) Command(id);
  EXPECT_TRUE(dialogs.empty());
  // The end row of a filtered view of two rows or more shows the predicted date.
  FilterByTag("x");
  Window().Columns().ShowViewHeaders(s.ViewTag);  // which works out the mean interval
  QDate shown;
  bool readOnly = false;
  // The fields are read while the dialog is up, and the dialog is then rejected. The local
  // variables carry the values out to the checks below.
  OnDialog([&](QDialog& d, int) {
    shown = Date(d, kEditDate);
    readOnly = ItemAs<QPlainTextEdit>(d, kEditSubject)->isReadOnly();
    return static_cast<int>(QDialog::Rejected);
  });
  Command(kCmdView);
  EXPECT_EQ(dialogs, std::vector<int>{kTemplateEntry});
  EXPECT_EQ(shown, QDate(2024, 6, 9));  // B of 06-05 and the mean interval of 4 days
  EXPECT_TRUE(readOnly);
}

// The first Add is cancelled and must not write the file, not even with the same contents. The
// second is accepted from a filtered view and must store the entry and return to all entries.
TEST_F(CommandTest, AddCancelledWritesNothingAcceptedRewritesAndSelectsTheEntry) {
  StartWith(kTagged);
  const auto stamp = Stamp();
  Command(kCmdAdd);
  EXPECT_EQ(Stamp(), stamp);
  EXPECT_EQ(s.EntryList.size(), 4u);
  FilterByTag("y");
  OnDialog([](QDialog&, int) { return static_cast<int>(QDialog::Accepted); });
  // With the old file gone, the five lines counted at the end can only come from a full rewrite. A
  // mere append would leave one line.
  std::filesystem::remove(LogPath());
  Command(kCmdAdd);  // the editor's defaults: now, no subject
  ASSERT_EQ(s.EntryList.size(), 5u);
  EXPECT_EQ(s.ViewMode, ViewKind::All);  // the filtered view is dropped
  EXPECT_EQ(Header(3), "Subj:5");
  // Five entries take rows 0 to 4, so row 4 is the new entry and not the end row, which is now row
  // 5.
  EXPECT_EQ(Focused(), 4);  // dated now, so last
  EXPECT_EQ(s.EntryList[4].date, 20240619);
  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5);
}

// The pasted entry is tagged x and would not belong to the view of z. The return to all entries is
// what lets the list show and focus it.
TEST_F(CommandTest, PasteInAViewGoesBackToAllEntries) {
  StartWith(kTagged);
  FilterByTag("z");
  Command(kCmdPaste);
  ASSERT_EQ(s.EntryList.size(), 5u);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(Cell(Focused(), 3), "Pasted");
  EXPECT_NE(Log().find("Pasted"), std::string::npos);
}

TEST_F(CommandTest, PasteWithoutTextAddsNothing) {
  StartWith(kTagged);
  const std::string before = Log();
  // Text can be absent in two ways: there is no clipboard hook at all, or the hook returns
  // nothing. Paste must check for the hook before it calls it, since calling an empty
  // std::function throws.
  for (const bool hook : {false, true}) {
    SCOPED_TRACE(hook);
    if (hook)
      services.clipboardText = []() -> std::optional<std::string> { return std::nullopt; };
    else
      services.clipboardText = nullptr;
    Command(kCmdPaste);
    EXPECT_EQ(s.EntryList.size(), 4u);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Log(), before);
  }
}

// The box of a failed save comes up while the list still shows the old rows. The handler notes the
// row count at that moment: 5, which is four entries and the end row. After the command it is 6.
TEST_F(CommandTest, FailedSaveAfterAChangeTellsBeforeTheListShowsIt) {
  StartWith(kTagged);
  int rowsWhenTold = -1;
  services.messageBox = [this, &rowsWhenTold](const MessageRequest& r) {
    messages.shown.push_back(r);
    rowsWhenTold = Model().rowCount();
    return MsgResult::Ok;
  };
  // Injects an error at the write step alone; 0 lets the other steps go on. The number given here
  // comes back in the brackets of the message.
  safeFileFault = [](SafeFileStep step) { return SafeFileFault{step == SafeFileStep::Write ? 28 : 0}; };
  Command(kCmdPaste);
  // The hook stays in force until it is cleared, and every later save would fail with it.
  safeFileFault = nullptr;
  ExpectAsked(messages, {ErrorBox("Can't create " + LogPath().string() + " .(28)")});
  EXPECT_EQ(rowsWhenTold, 5);
  // The entry stays in the list; the next change saves it.
  EXPECT_EQ(Model().rowCount(), 6);
  EXPECT_EQ(Cell(Focused(), 3), "Pasted");
  EXPECT_EQ(Log().find("Pasted"), std::string::npos);
}

TEST_F(CommandTest, DelAsksAndDeletes) {
  StartWith(kTagged);
  const std::string before = Log();
  Focus(1);
  // One Cancel for the first question. The later Del finds the queue empty and gets Ok, so the
  // entry is deleted then.
  messages.answers = {MsgResult::Cancel};
  Command(kCmdDel);
  ExpectAsked(messages, {QuestionBox("Delete 'B' of 06/05?")});  // names what goes
  EXPECT_EQ(s.EntryList.size(), 4u);
  EXPECT_EQ(Log(), before);

  // The end row holds nothing to delete: no question, the status line says so.
  Focus(4);
  Command(kCmdDel);
  // The count is still the one box from the cancelled Del, so the end row raised no question.
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(s.EntryList.size(), 4u);

  Focus(1);
  Command(kCmdDel);  // OK
  ASSERT_EQ(s.EntryList.size(), 3u);
  EXPECT_EQ(Log().find("\tB\t"), std::string::npos);
  EXPECT_EQ(Cell(Focused(), 3), "C");  // the next entry, not the end row
  EXPECT_EQ(Header(3), "Subj:3");
  // A, C and D are left, so row 2 is D. Once D is gone the two entries take rows 0 and 1, and row
  // 2 is the end row.
  Focus(2);  // the last entry: then the end row
  Command(kCmdDel);
  EXPECT_EQ(Focused(), 2);
}

// Del in a view removes the entry from the log as well as from the view. The view of x holds A and
// B, so after the first Del B moves up to row 0 and keeps the focus, which the second Del then
// relies on.
TEST_F(CommandTest, DelInAViewKeepsTheViewAndSaves) {
  StartWith(kTagged);
  FilterByTag("x");  // A and B
  Focus(0);
  Command(kCmdDel);
  EXPECT_EQ(s.EntryList.size(), 3u);
  EXPECT_EQ(s.ViewMode, ViewKind::Filter);
  EXPECT_EQ(Header(3), "[-Filter-]:1");
  EXPECT_EQ(Cell(Focused(), 3), "B");
  // The mean intervals of the tags were worked out with A, so the deletion has to mark them for
  // recomputing.
  EXPECT_TRUE(s.RecomputeTagIntervals);
  EXPECT_EQ(Log().find("\tA\t"), std::string::npos);
  // Deleting the view's only row returns to all entries.
  Command(kCmdDel);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(s.EntryList.size(), 2u);
  EXPECT_EQ(Header(3), "Subj:2");
  EXPECT_EQ(Cell(Focused(), 3), "C");  // the entry that followed
}

// Out changes what the view shows and not the log: after both rows are taken out there are still
// four entries and the file is the same. Taking out the last row ends the view, as an empty view
// has nothing to show.
TEST_F(CommandTest, OutTakesRowsFromTheViewOnly) {
  StartWith(kTagged);
  const std::string before = Log();
  Focus(0);
  Command(kCmdOut);  // not in the all-entries view
  EXPECT_EQ(Model().rowCount(), 5);
  FilterByTag("y");  // B and C
  Focus(0);
  Command(kCmdOut);
  EXPECT_EQ(Header(3), "[-Filter-]:1");
  EXPECT_EQ(Cell(0, 3), "C");
  Focus(0);
  Command(kCmdOut);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  EXPECT_EQ(s.EntryList.size(), 4u);
  EXPECT_EQ(Log(), before);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CommandTest, WidthFixTogglesItsCheckMark) {
  StartWith({});
  // The same action is read after each toggle, so the check mark in the menu and the state in
  // Columns() are shown to move together.
  QAction* item = FindAction(*Window().FileMenu(), "WidthFix");
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isChecked());
  Command(kCmdWidthFix);
  EXPECT_TRUE(item->isChecked());
  Command(kCmdWidthFix);
  EXPECT_FALSE(item->isChecked());
  EXPECT_FALSE(Window().Columns().WidthFix());
}

TEST_F(CommandTest, WidthSaveStoresTheDraggedWidths) {
  StartWith({});
  List().horizontalHeader()->resizeSection(1, 150);
  List().horizontalHeader()->resizeSection(3, 300);
  // Drops what the start stored, so the missing OpenFile below shows that WidthSave writes the
  // widths without it. That check uses count, because operator[] would create the key it looks
  // for.
  key.values.clear();
  Command(kCmdWidthSave);
  EXPECT_EQ(key.values["WidthDate"].number, 150u);
  EXPECT_EQ(key.values["WidthSubj"].number, 300u);
  // The columns add up to 150 + 56 + 300 + 72 = 578, which is 98 more than 480. The remainder is
  // stored as 0 because the setting is unsigned and can't hold a negative width.
  EXPECT_EQ(key.values["WidthScrl"].number, 0u);  // 480 - (150 + 56 + 300 + 72) < 0
  EXPECT_EQ(key.values.count("OpenFile"), 0u);
}

// A status longer than the bar is cut at a word's middle only with "…"; the tooltip has it whole.
TEST_F(CommandTest, ALongStatusIsElidedAndWholeInItsTooltip) {
  StartWith(kTagged);
  const QString whole = QStringLiteral(
      "Reloaded: another program changed the log; 1 undo step no longer applies, and more words follow.");
  Window().ShowStatus(whole);
  // Pending events are handled first, so that the label has its laid-out width before its text is
  // measured.
  QApplication::processEvents();
  QLabel& label = *Window().findChild<QLabel*>(QStringLiteral("statusText"));
  EXPECT_EQ(label.toolTip(), whole);
  EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
  EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.contentsRect().width());
  // A wider window has room for the whole text, so the status must be cut anew from the full
  // string on a resize and not from the shortened one.
  Window().resize(2000, Window().height());
  QApplication::processEvents();
  EXPECT_EQ(label.text(), whole);
}

// A narrower column gives its room to Subj, now and at the next start; the scroll bar's
// room stays what it was.
TEST_F(CommandTest, WidthSaveGivesWhatANarrowerColumnLeftToSubj) {
  StartWith({"2024-06-01\tA\t4"});
  QHeaderView& header = *List().horizontalHeader();
  const int subj = header.sectionSize(kColSubj), date = header.sectionSize(kColDate);
  // Date gives up 54 pixels. If they went to the scroll bar's room, it would be stored as 26 + 54
  // = 80; given to Subj, the columns add up to the same as before and it stays 26.
  header.resizeSection(kColDate, date - 54);
  Command(kCmdWidthSave);
  EXPECT_EQ(key.values["WidthScrl"].number, 26u);
  EXPECT_EQ(header.sectionSize(kColSubj), subj + 54);
  Restart();
  // The header is fetched again, because the reference from before Restart belongs to the earlier
  // window.
  EXPECT_EQ(List().horizontalHeader()->sectionSize(kColDate), date - 54);
  EXPECT_EQ(List().horizontalHeader()->sectionSize(kColSubj), subj + 54);
}

TEST_F(CommandTest, DesktopKeysDispatchToTheCommands) {
  StartWith(kTagged);
  Window().activateWindow();
  // Makes the window active so that key clicks meet its shortcuts as they do in normal use.
  QApplication::setActiveWindow(&Window());
  Focus(1);
  messages.answers = {MsgResult::Cancel};
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_EQ(messages.shown.size(), 1u);
  QTest::keyClick(&List(), Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(&List(), Qt::Key_Insert);
  // Ctrl+N and Ins both open the entry editor, so the template is recorded twice. Del asked
  // through a message box and is not in this record.
  EXPECT_EQ(dialogs, (std::vector<int>{kTemplateEntry, kTemplateEntry}));
  QTest::keyClick(&List(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(dialogs.back(), kTemplateFilter);
  FilterByTag("x");
  QTest::keyClick(&List(), Qt::Key_Home, Qt::AltModifier);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  // The list's own keys stay its own: Ctrl+Home goes to the first row.
  Focus(2);
  QTest::keyClick(&List(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Focused(), 0);
}

TEST_F(CommandTest, KeysForTheViewsAndEscapeBackToAllEntries) {
  StartWith(kTagged);
  Window().activateWindow();
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&List(), Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(dialogs, std::vector<int>{kTemplateTagList});
  QTest::keyClick(&List(), Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(dialogs.back(), kTemplateOptions);
  QTest::keyClick(&List(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(s.ViewMode, ViewKind::Next);
  QTest::keyClick(&List(), Qt::Key_Escape);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  FilterByTag("x");
  QTest::keyClick(&List(), Qt::Key_R, Qt::ControlModifier);  // Reverse: the entries without x
  EXPECT_NE(s.ViewMode, ViewKind::All);
  const int reversed = Model().rowCount();
  FilterByTag("x");
  EXPECT_NE(Model().rowCount(), reversed);
  QTest::keyClick(&List(), Qt::Key_Escape);
  EXPECT_EQ(s.ViewMode, ViewKind::All);
  // Escape returns to all entries with the end row focused, at the index equal to the number of
  // entries.
  EXPECT_EQ(Focused(), static_cast<int>(s.EntryList.size()));
}

TEST_F(CommandTest, CtrlCCopiesTheFocusedEntryAsTheLinePasteReads) {
  StartWith({"2024-06-05T08:30\tBike ride\t5\tx\ty"});
  Window().activateWindow();
  QApplication::setActiveWindow(&Window());
  // Replaces the fixed text with the real Qt clipboard, so Paste reads what Ctrl+C has just put
  // there.
  services.clipboardText = [] {
    return std::optional<std::string>(QGuiApplication::clipboard()->text().toStdString());
  };
  Focus(0);
  QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "2024-06-05T08:30\tBike ride\t5\tx\ty");
  EXPECT_EQ(Status(), "Copied as a log line: Ctrl+V pastes it.");
  Command(kCmdPaste);
  ASSERT_EQ(s.EntryList.size(), 2u);
  EXPECT_EQ(s.EntryList.Get(0).subject, s.EntryList.Get(1).subject);
  EXPECT_EQ(s.EntryList.Get(0).tags, s.EntryList.Get(1).tags);
  // The end row copies nothing.
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  // The log now has two entries, so row 2 is the end row. The marker text put on the clipboard
  // shows whether Copy wrote anything.
  Focus(2);
  QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(CommandTest, TheTitleNamesTheOpenFile) {
  StartWith(kTagged);
  EXPECT_EQ(Window().windowTitle().toStdString(), "Brivo.txt - Brivo");
  const std::string other = (TempDir() / "other.txt").string();
  WriteFile(other, "2024-06-01\tOne\t1\r\n");
  AnswerFilePrompts(services, other);
  Command(kCmdOpen);
  EXPECT_EQ(Window().windowTitle().toStdString(), "other.txt - Brivo");
}

// Every other place where a command does nothing: the status line says why (and fades), no
// box comes up, nothing changes.
TEST_F(CommandTest, CommandsThatDoNothingHereSayWhy) {
  const std::vector<std::string> untagged = {"2024-06-01\tA\t4", "2024-06-05\tB\t5"};
  // One case is a log, a step that sets up the view and focus, a command and the sentence
  // expected. The clipboard is set only where the case needs its own text. The end-row cases in a
  // view focus nothing themselves, as FilterByTag already leaves the end row selected.
  const struct {
    const char* name;
    std::vector<std::string> log;
    std::function<void()> where;  // the view and the focused row
    int id;
    std::optional<std::string> clipboard;
    std::string said;
  } cases[] = {
      {"EditOnTheEndRow",
       kTagged,
       [this] { Focus(4); },
       kCmdEdit,
       {},
       "Edit: the end row holds no entry; pick an entry."},
      {"DupliInAnEmptyLog", {}, [] {}, kCmdDupli, {}, "Dupli: the log has no entries yet."},
      {"DelOnTheEndRowAsksNothing",
       kTagged,
       [this] { Focus(4); },
       kCmdDel,
       {},
       "Del: the end row holds no entry; pick an entry."},
      {"OutInAllEntries",
       kTagged,
       [this] { Focus(0); },
       kCmdOut,
       {},
       "Out: takes rows out of a view (Filter, a tag), not of all entries."},
      {"OutOnTheEndRowOfAView",
       kTagged,
       [this] { FilterByTag("x"); },
       kCmdOut,
       {},
       "Out: the end row holds no entry; pick an entry."},
      {"ReverseInAllEntries",
       kTagged,
       [] {},
       kCmdReverse,
       {},
       "Reverse: works in a view of some entries (Filter, a tag)."},
      {"ReverseOfEveryEntry",
       {"2024-06-01\tA\t4\tx"},
       [this] { FilterByTag("x"); },
       kCmdReverse,
       {},
       "Reverse: the view holds every entry."},
      {"TagOfAnUntaggedEntry",
       {"2024-06-01\tA\t4", "2024-06-05\tB\t5\tx"},
       [this] { Focus(0); },
       kCmdTag,
       {},
       "Tag: this entry has no tags."},
      {"TagListWithoutTags", untagged, [] {}, kCmdTagList, {}, "TagList: the log has no tags yet."},
      {"NextWithoutTags", untagged, [] {}, kCmdNext, {}, "Next: no entry has a tag yet."},
      {"ViewOnTheTodayRow",
       kTagged,
       [this] {
         Command(kCmdNext);
         int today = 0;
         while (s.NextList[today].tag != 0) ++today;
         Focus(today);
       },
       kCmdView,
       {},
       "View: the today row holds no entry."},
      {"ViewOnTheEndRow",
       kTagged,
       [this] { Focus(4); },
       kCmdView,
       {},
       "View: the end row holds no entry; pick an entry."},
      {"ViewOnTheEndRowOfAOneRowView",
       kTagged,
       [this] { FilterByTag("z"); },
       kCmdView,
       {},
       "View: no predicted date; it needs two rows or more in date order."},
      {"PasteOfNoText", kTagged, [] {}, kCmdPaste, std::string(), "Paste: the clipboard holds no text."},
      {"PasteOfABadDate", kTagged, [] {}, kCmdPaste, std::string("2024-02-30\tX\t1"),
       "Paste: '2024-02-30' is not a valid date."},
      {"PasteOfTooFewFields", kTagged, [] {}, kCmdPaste, std::string("2024-06-20\tX"),
       "Paste: a line needs a date, a subject and a number, separated by TABs."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartWith(c.log);
    const std::string before = Log();
    // Runs after StartWith, because it needs the window and the session. The rows and the view are
    // noted after it and not before, since it may itself change the view.
    c.where();
    if (c.clipboard) {
      const std::string text = *c.clipboard;
      services.clipboardText = [text]() -> std::optional<std::string> { return text; };
    }
    const int rows = Model().rowCount();
    const ViewKind mode = s.ViewMode;
    Command(c.id);
    EXPECT_EQ(Status(), c.said);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(s.ViewMode, mode);
    EXPECT_EQ(Model().rowCount(), rows);
    EXPECT_EQ(Log(), before);
    // A running timer shows that the message will be taken down again.
    EXPECT_TRUE(Window().findChild<QTimer*>(QStringLiteral("statusTimer"))->isActive());  // it fades
    // Puts the fixture's clipboard back, so that one case's text doesn't reach the next.
    services.clipboardText = []() -> std::optional<std::string> { return "2024-06-20\tPasted\t3\tx"; };
  }
}

// The keys of what is not a menu command say so too.
TEST_F(CommandTest, KeysThatDoNothingHereSayWhy) {
  StartWith({"2024-06-01\tA\t4"});
  Window().activateWindow();
  QApplication::setActiveWindow(&Window());
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::string said;
  } cases[] = {
      {Qt::Key_Z, Qt::ControlModifier, "Undo: nothing to undo."},
      {Qt::Key_Y, Qt::ControlModifier, "Redo: nothing to redo."},
      {Qt::Key_C, Qt::ControlModifier, "Copy: the end row holds no entry; pick an entry."},
      {Qt::Key_Return, Qt::NoModifier, "Next: no entry has a tag yet."},  // the action key on the end row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    // The log has one entry, so row 1 is the end row. It is focused anew for each key, so no case
    // depends on where the last one left the focus.
    Focus(1);
    QTest::keyClick(&List(), c.key, c.modifiers);
    EXPECT_EQ(Status(), c.said);
    EXPECT_EQ(s.ViewMode, ViewKind::All);
  }
  EXPECT_TRUE(messages.shown.empty());
}

// File, Open Recent: the last logs in use, newest first, kept in the settings.
TEST_F(CommandTest, OpenRecentListsTheLastLogsAndOpensThem) {
  StartWith(kTagged);
  const std::string first = s.CurrentFile;
  const auto other = TempDir() / "other.txt";
  WriteFile(other, "2024-06-01\tElsewhere\t1\r\n");
  Commands().OpenLogFile(other.string());
  // The setting is one string with a path per line, the log opened last in front.
  EXPECT_EQ(key.values["RecentFiles"].text, other.string() + "\n" + first);
  auto* recent = Window().findChild<QMenu*>(QStringLiteral("recentMenu"));
  ASSERT_NE(recent, nullptr);
  // The menu is filled by a direct call, as the test never pops it up.
  Window().FillRecentMenu(recent);
  ASSERT_EQ(recent->actions().size(), 1);  // the open one is not offered
  EXPECT_EQ(recent->actions()[0]->data().toString().toStdString(), first);
  recent->actions()[0]->trigger();
  EXPECT_EQ(s.CurrentFile, first);
  // Opening a log that is already in the list moves it to the front. Two paths remain, with
  // neither listed twice.
  EXPECT_EQ(key.values["RecentFiles"].text, first + "\n" + other.string());
  Restart();  // kept across a start
  Window().FillRecentMenu(recent = Window().findChild<QMenu*>(QStringLiteral("recentMenu")));
  EXPECT_EQ(recent->actions()[0]->data().toString().toStdString(), other.string());
}

// F1 shows the README's user part, About the version.
TEST_F(CommandTest, HelpShowsTheUsersPartAndAboutTheVersion) {
  StartWith(kTagged);
  Window().activateWindow();
  QApplication::setActiveWindow(&Window());
  QTest::keyClick(&List(), Qt::Key_F1);
  auto* help = Window().findChild<QDialog*>(QStringLiteral("helpWindow"));
  ASSERT_NE(help, nullptr);
  const QString text = help->findChild<QTextBrowser*>()->toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Undo and redo cover every change")));
  // This text belongs to the README's part for developers, so finding it would mean the help shows
  // more than the user's part.
  EXPECT_FALSE(text.contains(QStringLiteral("scripts/test")));
  QTest::keyClick(&List(), Qt::Key_F1);  // raises the one help window, opens no second one
  EXPECT_EQ(Window().findChildren<QDialog*>(QStringLiteral("helpWindow")).size(), 1);
  help->close();
  Command(kCmdAbout);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "About Brivo");
  EXPECT_EQ(messages.shown[0].text.rfind("Brivo " BRIVO_VERSION "\n", 0), 0u) << messages.shown[0].text;
}

// A log file dropped on the window opens as Open opens it; a dropped line is pasted.
TEST_F(CommandTest, DropsOpenAFileOrPasteALine) {
  StartWith(kTagged);
  // Sends the enter event and then the drop, as Qt does for a real drag, where a window that
  // doesn't accept the enter gets no drop. The events hold only a pointer to the mime data, so the
  // caller keeps it alive until this returns.
  auto drop = [this](QMimeData& data) {
    const QPoint at = Window().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &dropped);
    QApplication::processEvents();
  };
  QMimeData line;
  line.setText(QStringLiteral("2024-06-15\tDropped\t7\tx"));
  drop(line);
  // The dropped line is in the file unchanged and with its line end, so it was saved and not just
  // listed.
  EXPECT_NE(Log().find("2024-06-15\tDropped\t7\tx\r\n"), std::string::npos);
  EXPECT_EQ(Cell(Focused(), 3), "Dropped");

  const auto other = TempDir() / "other.txt";
  WriteFile(other, "2024-06-01\tElsewhere\t1\r\n");
  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(QString::fromStdString(other.string()))});
  drop(file);
  EXPECT_EQ(s.CurrentFile, other.string());
  EXPECT_EQ(Cell(0, 3), "Elsewhere");
}

// After a dialog closes on a display without a window manager no window is active, but the
// list still has the keyboard: the window's keys, Undo's among them, still work.
TEST_F(CommandTest, KeysWorkWhileNoWindowIsActive) {
  StartWith(kTagged);
  QApplication::setActiveWindow(nullptr);
  ASSERT_FALSE(Window().isActiveWindow());
  const std::string before = Log();
  Focus(0);
  messages.answers = {MsgResult::Ok};
  // One Del makes one undo step. The keys then undo it, redo it and undo it again, and each result
  // is compared in the file, so undo and redo must save too. The last Ctrl+Z finds nothing left,
  // which shows that the single change made a single step.
  QTest::keyClick(&List(), Qt::Key_Delete);
  const std::string deleted = Log();
  ASSERT_NE(deleted, before);
  QTest::keyClick(&List(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Log(), before);
  QTest::keyClick(&List(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Log(), deleted);
  QTest::keyClick(&List(), Qt::Key_Backspace, Qt::AltModifier);  // the README's other Undo key
  EXPECT_EQ(Log(), before);
  QTest::keyClick(&List(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Status(), "Undo: nothing to undo.");
}

TEST_F(CommandTest, MenusShowTheKeysTheWindowAnswers) {
  StartWith(kTagged);
  ASSERT_NE(Window().FileMenu(), nullptr);
  const std::map<std::string, std::string> shown = {
      {"Add", "Ins"},       {"Edit", "Ctrl+E"},         {"Dupli", "Ctrl+D"},   {"Del", "Del"},
      {"Filter", "Ctrl+F"}, {"Next", "Ctrl+T"},         {"TagList", "Ctrl+L"}, {"Home", "Alt+Home"},
      {"Chart", "Ctrl+H"},  {"Option", "Ctrl+,"},       {"Reverse", "Ctrl+R"}, {"Copy", "Ctrl+C"},
      {"Paste", "Ctrl+V"},  {"SaveAs", "Ctrl+Shift+S"}, {"Open", "Ctrl+O"},    {"Exit", "Ctrl+Q"},
  };
  for (const auto& [item, key] : shown) {
    SCOPED_TRACE(item);
    QAction* action = FindAction(*Window().FileMenu(), item);
    ASSERT_NE(action, nullptr);
    // PortableText gives the same key names on every platform, so the table above holds
    // everywhere.
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(), key);
  }
  ASSERT_NE(Window().EditMenu(), nullptr);  // the context menu is the same Edit menu
  EXPECT_EQ(FindAction(*Window().EditMenu(), "Edit")->shortcut().toString().toStdString(), "Ctrl+E");
  // Shown in a menu, a key still runs its command once.
  Window().activateWindow();
  QApplication::setActiveWindow(&Window());
  Focus(1);
  // Qt runs neither action when two enabled ones claim the same key in the same window. The single
  // editor in the record shows that the menu's shortcut and the window's key don't clash, and that
  // the command didn't run twice.
  QTest::keyClick(&List(), Qt::Key_E, Qt::ControlModifier);
  QTest::keyClick(&List(), Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(dialogs, std::vector<int>{kTemplateEntry});
  EXPECT_NE(Window().findChild<QWidget*>(QStringLiteral("historyWindow")), nullptr);
}

// A key added to the window is a key the README's table lists.
TEST_F(CommandTest, TheReadmeListsEveryKeyOfTheWindow) {
  StartWith({});
  const std::string readme = ReadFile(std::filesystem::path(BRIVO_SOURCE_DIR) / "README.md");
  const std::size_t from = readme.find("| Key | In the main window |");
  ASSERT_NE(from, std::string::npos);
  // The table runs from its heading row to the first blank line, so a key named elsewhere in the
  // README doesn't count.
  const std::string table = readme.substr(from, readme.find("\n\n", from) - from);
  int keys = 0;
  for (QAction* action : Window().actions())
    for (const QKeySequence& key : action->shortcuts()) {
      const std::string text = key.toString(QKeySequence::PortableText).toStdString();
      // The backticks make the match exact: without them Ctrl+S would be found inside
      // Ctrl+Shift+S.
      EXPECT_NE(table.find("`" + text + "`"), std::string::npos) << text;
      ++keys;
    }
  // Without this the test would pass for a window that has no keys at all, as the loop would
  // compare nothing.
  EXPECT_GT(keys, 0);
}

TEST_F(CommandTest, AltAndF10OpenTheBarsButtons) {
  StartWith(kTagged);
  Window().activateWindow();
  QApplication::setActiveWindow(&Window());
  // Alt+F and F10 both open the File menu, and Shift+F10 opens Edit as the context menu. The
  // record keeps their order.
  QTest::keyClick(&List(), Qt::Key_F, Qt::AltModifier);
  QTest::keyClick(&List(), Qt::Key_F10);
  QTest::keyClick(&List(), Qt::Key_F10, Qt::ShiftModifier);  // the context menu
  EXPECT_EQ(menus, (std::vector<std::string>{"File", "File", "Edit"}));
  Focus(1);
  QTest::keyClick(&List(), Qt::Key_V, Qt::AltModifier);  // View, on the focused entry
  EXPECT_EQ(dialogs, std::vector<int>{kTemplateEntry});
  // The buttons underline the letters.
  QStringList labels;
  for (QToolButton* b : Window().findChildren<QToolButton*>()) labels << b->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("&View")));
  EXPECT_TRUE(labels.contains(QStringLiteral("&File")));
}

TEST_F(CommandTest, DoubleClickEditsAnEntryAndViewsOtherRows) {
  StartWith(kTagged);
  std::vector<bool> readOnly;
  // Edit and View use the same dialog template, so the record of templates can't tell them apart.
  // Whether the subject is read-only does.
  OnDialog([&](QDialog& d, int) {
    readOnly.push_back(ItemAs<QPlainTextEdit>(d, kEditSubject)->isReadOnly());
    return static_cast<int>(QDialog::Rejected);
  });
  auto doubleClick = [this](int row) {
    const QRect cell = List().visualRect(Model().index(row, kColSubj));
    // An item view gets its mouse events through its viewport, and visualRect gives the cell in
    // the viewport's coordinates, so the click is sent there.
    QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, cell.center());
  };
  doubleClick(2);  // C
  EXPECT_EQ(Focused(), 2);
  ASSERT_EQ(dialogs, std::vector<int>{kTemplateEntry});
  EXPECT_EQ(readOnly, std::vector<bool>{false});  // Edit
  FilterByTag("x");
  // Works out the mean interval of the tag. The double click on the end row needs it for the
  // predicted date.
  Window().Columns().ShowViewHeaders(s.ViewTag);
  doubleClick(2);  // the end row of a view of two: its predicted date
  Command(kCmdNext);
  int tagRow = 0;
  while (s.NextList[tagRow].tag == 0) ++tagRow;
  doubleClick(tagRow);
  EXPECT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(readOnly, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(s.EntryList.size(), 4u);
}

TEST_F(CommandTest, OpenStartsInTheFolderOfTheOpenLog) {
  StartWith(kTagged);
  std::u16string folder;
  services.fileDialog = [&folder](FileNameRecord& r, bool) {
    // The prompt may get no folder at all; the pointer is checked first, as building a string from
    // null is undefined. Returning false then cancels, so no file is opened.
    folder = r.lpstrInitialDir ? std::u16string(r.lpstrInitialDir) : u"(none)";
    return false;
  };
  Command(kCmdOpen);
  EXPECT_EQ(folder, TempDir().u16string());
}

TEST_F(CommandTest, TheWindowHasTheProgramsIcon) {
  StartWith({});
  const QIcon icon = Window().windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(16, 16).isNull());
  EXPECT_EQ(icon.availableSizes().size(), 6);  // drawn at 16 to 256 pixels
}

TEST_F(CommandTest, AStartWithAFileOpensItAsOpenDoes) {
  // Puts a log in the usual place first, so that opening other.txt is a choice between two files
  // and not the only one possible.
  WriteLog(kTagged);
  const auto other = TempDir() / "other.txt";
  WriteFile(other, "2024-01-01\tOther\t1\r\n");
  StartOn(other.string());
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(s.CurrentFile, other.string());
  EXPECT_EQ(key.values["OpenFile"].text, other.string());  // the next plain start opens it too
  EXPECT_EQ(Header(3), "Subj:1");
  EXPECT_EQ(Window().windowTitle().toStdString(), "other.txt - Brivo");

  // A file that is not there: said, and the log of the last run opens.
  const auto missing = TempDir() / "missing.txt";
  // The first start stored other.txt as OpenFile, so that is the log this start falls back on. The
  // setting must keep that path and not take the missing one, or the next start would fail as
  // well.
  StartOn(missing.string());
  ExpectAsked(messages, {ErrorBox("Can't open '" + missing.string() + "': there is no such file.")});
  EXPECT_EQ(s.CurrentFile, other.string());
  EXPECT_EQ(key.values["OpenFile"].text, other.string());
}

}  // namespace
}  // namespace brivo::testing
