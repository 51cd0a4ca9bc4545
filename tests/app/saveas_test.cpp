// SPDX-License-Identifier: MIT
// Save As and the file it replaces: writing a view over the open log says what leaves the
// file, a file that is there is replaced only after a yes (the program's own dialog asks
// itself, an outside library's answer is asked about here), and the "*.txt" filter gives a
// bare name its extension.
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <string>
#include <vector>

#include "app/askedboxes.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/qt/filedialog.h"
#include "app/qt/fileprompt.h"
#include "app/rows.h"
#include "app/uitest.h"
#include "core/model/session.h"
#include "core/rules/matching.h"
#include "core/views.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kLog = {"2024-06-01\tA\t1\tx", "2024-06-02\tB\t2\ty", "2024-06-03\tC\t3\tx",
                                       "2024-06-04\tD\t4\ty", "2024-06-05\tE\t5\ty", "2024-06-06\tF\t6\tz"};

std::string ViewWarning(int saved, int removed) {
  return "This replaces the log with the " + std::to_string(saved) + " entries of this view; the other " +
         std::to_string(removed) + " entries are removed from the file.";
}
std::string ReplaceQuestion(const fs::path& p) {
  return p.string() + " already exists.\nDo you want to replace it?";
}
const MessageRequest kLoadSaved = LoadSavedBox();

// An outside library inside the test: its Save As export answers `answer` with filter
// number `filter` chosen, as a library that never asks about replacing.
struct FakeLibrary {
  std::u16string answer;
  std::uint32_t filter = 0;
  int calls = 0;
};
FakeLibrary fakeLibrary;

int FakeSaveExport(FileNameRecord* r) {
  ++fakeLibrary.calls;
  if (fakeLibrary.answer.size() >= r->nMaxFile) return 0;
  std::copy(fakeLibrary.answer.begin(), fakeLibrary.answer.end(), r->lpstrFile);
  r->lpstrFile[fakeLibrary.answer.size()] = u'\0';
  r->nFilterIndex = fakeLibrary.filter;
  return 1;
}

class SaveAsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fakeLibrary = FakeLibrary{};
  }

  // The program's own dialog answers path; it has asked about replacing, as Qt's does.
  void DialogAnswers(const fs::path& path) {
    services.fileDialog = [path](FileNameRecord& r, bool) {
      const std::u16string answer = path.u16string();
      std::copy(answer.begin(), answer.end(), r.lpstrFile);
      r.lpstrFile[answer.size()] = u'\0';
      return true;
    };
  }
  // The outside library, found in the program's folder, answers path with that filter.
  void LibraryAnswers(const fs::path& path, std::uint32_t filter = 1) {
    fakeLibrary.answer = path.u16string();
    fakeLibrary.filter = filter;
    const std::string folder = (TempDir() / "program").string();
    services.programFolder = [folder] { return folder; };
    services.loadLibrary = [](const std::string&) -> void* { return &fakeLibrary; };
    services.librarySymbol = [](void*, const char* name) -> void* {
      return std::string_view(name) == kSaveExport ? reinterpret_cast<void*>(&FakeSaveExport) : nullptr;
    };
    services.freeLibrary = [](void*) {};
    services.fileDialog = [](FileNameRecord&, bool) -> bool {
      ADD_FAILURE() << "the program's own dialog opened";
      return false;
    };
  }
  // The entries tagged `tag` as a filtered view.
  void FilterByTag(const std::string& tag) {
    FilterCriteria c;
    c.tag = s.TagMap.at(tag);
    BuildView(s, c, false);
    Rows().ShowRows(static_cast<int>(s.ViewIndex.size()));
  }
  std::string Log() { return ReadFile(LogPath()); }
  bool ListHasFocus() { return List().hasFocus() || !QApplication::focusWindow(); }
};

TEST_F(SaveAsTest, ViewOverTheOpenLogSaysWhatLeavesTheFile) {
  StartWith(kLog);
  const std::string before = Log();
  fs::create_directory(TempDir() / "sub");
  fs::create_symlink(LogPath(), TempDir() / "link.txt");
  // The log by its own name, by another spelling and through a link.
  for (const fs::path& log : {LogPath(), TempDir() / "sub" / ".." / "Brivo.txt", TempDir() / "link.txt"}) {
    SCOPED_TRACE(log.string());
    messages = MessageLog{};
    FilterByTag("y");
    DialogAnswers(log);
    messages.answers = {MsgResult::Cancel};
    Command(kCmdSaveAs);
    ExpectAsked(messages, {QuestionBox(ViewWarning(3, 3))});
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(s.EntryList.size(), 6u);
    EXPECT_EQ(s.ViewMode, ViewKind::Filter);
    EXPECT_TRUE(ListHasFocus());
  }

  // OK writes the view; declining the switch keeps the log in memory.
  messages = MessageLog{};
  DialogAnswers(LogPath());
  messages.answers = {MsgResult::Ok, MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {QuestionBox(ViewWarning(3, 3)), kLoadSaved});
  EXPECT_EQ(Log(), "2024-06-02\tB\t2\ty\r\n2024-06-04\tD\t4\ty\r\n2024-06-05\tE\t5\ty\r\n");
}

// The count is of the lines the save writes, which take an entry still marked along.
TEST_F(SaveAsTest, TheWarningCountsWhatTheSaveWrites) {
  StartWith(kLog);
  FilterByTag("z");
  s.EntryList[0].mark = kMarkSelect;
  DialogAnswers(LogPath());
  messages.answers = {MsgResult::Ok, MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {QuestionBox(ViewWarning(2, 4)), kLoadSaved});
  EXPECT_EQ(Log(), "2024-06-01\tA\t1\tx\r\n2024-06-06\tF\t6\tz\r\n");
}

// Nothing leaves the file: the program's dialog has asked already, so nothing more is asked.
TEST_F(SaveAsTest, AllEntriesOverTheOpenLogNeedsNoWarning) {
  StartWith(kLog);
  const std::string before = Log();
  DialogAnswers(LogPath());
  messages.answers = {MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {kLoadSaved});
  EXPECT_EQ(Log(), before);

  // A view that holds every entry is the same.
  FilterCriteria all;
  BuildView(s, all, false);
  ASSERT_EQ(s.ViewIndex.size(), 6u);
  messages = MessageLog{};
  messages.answers = {MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {kLoadSaved});
  EXPECT_EQ(Log(), before);
}

TEST_F(SaveAsTest, LibraryAnswerThatExistsIsAskedAbout) {
  StartWith(kLog);
  const fs::path other = TempDir() / "other.txt";
  WriteFile(other, "2020-01-01\tKeep me\t9\r\n");
  LibraryAnswers(other);
  messages.answers = {MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {QuestionBox(ReplaceQuestion(other))});
  EXPECT_EQ(ReadFile(other), "2020-01-01\tKeep me\t9\r\n");
  EXPECT_TRUE(ListHasFocus());

  messages = MessageLog{};
  messages.answers = {MsgResult::Ok, MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {QuestionBox(ReplaceQuestion(other)), kLoadSaved});
  EXPECT_EQ(ReadFile(other), Log());
  EXPECT_EQ(fakeLibrary.calls, 2);
}

TEST_F(SaveAsTest, LibraryAnswerOnTheOpenLog) {
  StartWith(kLog);
  const std::string before = Log();
  LibraryAnswers(LogPath());
  // All entries: the one question of a file that is there.
  messages.answers = {MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {QuestionBox(ReplaceQuestion(LogPath()))});
  // A view: the warning alone, not a second question for the same file.
  messages = MessageLog{};
  FilterByTag("x");
  messages.answers = {MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {QuestionBox(ViewWarning(2, 4))});
  EXPECT_EQ(Log(), before);
}

TEST_F(SaveAsTest, NewFileIsWrittenWithoutAQuestion) {
  StartWith(kLog);
  const fs::path fresh = TempDir() / "fresh.txt";
  for (const bool library : {false, true}) {
    SCOPED_TRACE(library ? "library" : "dialog");
    fs::remove(fresh);
    messages = MessageLog{};
    if (library)
      LibraryAnswers(fresh);
    else
      DialogAnswers(fresh);
    FilterByTag("y");
    messages.answers = {MsgResult::Cancel};
    Command(kCmdSaveAs);
    ExpectAsked(messages, {kLoadSaved});
    EXPECT_EQ(ReadFile(fresh), "2024-06-02\tB\t2\ty\r\n2024-06-04\tD\t4\ty\r\n2024-06-05\tE\t5\ty\r\n");
    // The new copy has nothing of the program's beside it.
    EXPECT_FALSE(fs::exists(TempDir() / ".fresh.txt.lock"));
  }
}

TEST_F(SaveAsTest, LibraryAnswerGetsTheTxtExtensionOnlyWithTheTxtFilter) {
  StartWith(kLog);
  const fs::path dir = TempDir();
  fs::create_directory(dir / "v1.2");
  const struct {
    const char* answer;
    std::uint32_t filter;
    const char* written;
  } cases[] = {
      {"notes", 0, "notes.txt"},            // the first filter, preselected
      {"notes", 1, "notes.txt"},            //
      {"notes", 2, "notes"},                // "All Files"
      {"notes.tsv", 1, "notes.tsv"},        // any extension is kept
      {"notes.", 1, "notes."},              //
      {"v1.2/notes", 1, "v1.2/notes.txt"},  // a dot in the folder is no extension
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " filter " + std::to_string(c.filter));
    fs::remove(dir / "notes");
    fs::remove(dir / "notes.txt");
    messages = MessageLog{};
    LibraryAnswers(dir / c.answer, c.filter);
    messages.answers = {MsgResult::Cancel};
    Command(kCmdSaveAs);
    ExpectAsked(messages, {kLoadSaved});
    EXPECT_TRUE(fs::is_regular_file(dir / c.written));
    if (std::string(c.answer) != c.written) {
      EXPECT_FALSE(fs::exists(dir / c.answer));
    }
  }
  // With the extension the path must still fit the 260-character buffer, or it is not taken.
  for (const std::size_t length : {255u, 256u}) {
    const fs::path bare = dir / std::string(length - dir.string().size() - 1, 'n');
    messages = MessageLog{};
    LibraryAnswers(bare, 1);
    messages.answers = {MsgResult::Cancel};
    Command(kCmdSaveAs);
    EXPECT_EQ(fs::exists(bare.string() + ".txt"), length == 255) << length;
    EXPECT_FALSE(fs::exists(bare));
  }
  // A name that exists only with the extension is asked about as that file.
  WriteFile(dir / "notes.txt", "");
  messages = MessageLog{};
  LibraryAnswers(dir / "notes", 1);
  messages.answers = {MsgResult::Cancel};
  Command(kCmdSaveAs);
  ExpectAsked(messages, {QuestionBox(ReplaceQuestion(dir / "notes.txt"))});
}

// The Qt dialog itself, driven as a user would: choose the filter, type a name, accept.
class QtSaveDialogTest : public SaveAsTest {
 protected:
  // Runs Save As through the Qt dialog over a folder of the test: filter `filterDowns`
  // steps down the list, then `typed` in the name box and OK.
  fs::path SaveThroughDialog(const QString& typed, int filterDowns) {
    services.fileDialog = QtFileDialog;
    bool confirms = false;
    OnDialog(kFileDialogId, [&](QDialog& d) {
      auto& dialog = static_cast<QFileDialog&>(d);
      confirms = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
      QComboBox* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int i = 0; i < filterDowns; ++i) QTest::keyClick(types, Qt::Key_Down);
      dialog.selectFile(typed);
      return true;
    });
    messages.answers = {MsgResult::Cancel};
    Command(kCmdSaveAs);
    EXPECT_TRUE(confirms) << "the dialog asks before replacing a file";
    ExpectAsked(messages, {kLoadSaved});
    return TempDir();
  }
};

// Every column of the dialog's file list shows whole: the name takes what the others leave.
TEST_F(QtSaveDialogTest, TheFileListShowsEveryColumnWhole) {
  StartWith(kLog);
  services.fileDialog = QtFileDialog;
  bool looked = false;
  OnDialog(kFileDialogId, [&](QDialog& d) {
    auto& dialog = static_cast<QFileDialog&>(d);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    QApplication::processEvents();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree) return false;
    looked = QTest::qWaitFor([tree] { return tree->model()->rowCount(tree->rootIndex()) > 0; }, 5000);
    QApplication::processEvents();
    QHeaderView* header = tree->header();
    EXPECT_LE(header->length(), tree->viewport()->width());
    const QAbstractItemView& view = *tree;
    for (int column = 1; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      SCOPED_TRACE(header->model()->headerData(column, Qt::Horizontal).toString().toStdString());
      EXPECT_GE(header->sectionSize(column), view.sizeHintForColumn(column));
    }
    return false;
  });
  Command(kCmdOpen);
  EXPECT_TRUE(looked);
}

TEST_F(QtSaveDialogTest, TxtFilterAddsTheExtension) {
  StartWith(kLog);
  const fs::path dir = SaveThroughDialog("notes", 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "notes.txt"));
  EXPECT_FALSE(fs::exists(dir / "notes"));
}

TEST_F(QtSaveDialogTest, AllFilesKeepsTheNameAsTyped) {
  StartWith(kLog);
  const fs::path dir = SaveThroughDialog("notes", 1);
  EXPECT_TRUE(fs::is_regular_file(dir / "notes"));
  EXPECT_FALSE(fs::exists(dir / "notes.txt"));
}

TEST_F(QtSaveDialogTest, AnExtensionIsKept) {
  StartWith(kLog);
  const fs::path dir = SaveThroughDialog("notes.tsv", 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "notes.tsv"));
}

}  // namespace
}  // namespace brivo::testing
