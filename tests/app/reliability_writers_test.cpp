// SPDX-License-Identifier: MIT
// Other programs write the log while it is in use: brivo-cli processes side by side, and
// the window with brivo-cli or an editor writing between its changes. Nothing any of them
// wrote may be lost, and the window shows what the file holds.
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/askedboxes.h"
#include "app/cliprocess.h"
#include "app/dialogs/entryeditor.h"
#include "app/listmodel.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/uitest.h"
#include "core/file/fileaccess.h"
#include "core/model/session.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

// The subjects (second fields) of a log's lines, in file order.
std::vector<std::string> SubjectsOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t a = line.find('\t');
    const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
    out.push_back(a == std::string::npos ? std::string() : line.substr(a + 1, b - a - 1));
  }
  return out;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// ---------------------------------------------------------------------------------------
// brivo-cli beside brivo-cli

class ParallelCliTest : public AppTest {};

// Two adds started at once, 200 times over: each waits for the other's save and makes its
// line on the file the other wrote.
TEST_F(ParallelCliTest, ParallelAddsLoseNoLine) {
  constexpr int kPairs = 200;
  const fs::path folder = TempDir() / "logs";
  fs::create_directories(folder);
  const fs::path log = folder / "log.txt";
  const CliRunner cli(TempDir() / "home");
  auto subject = [](int pair, char side) { return "Pair " + std::to_string(pair) + side; };

  int succeeded = 0, failed = 0;
  for (int pair = 0; pair < kPairs; ++pair) {
    const std::string date =
        "2024-06-" + std::string(pair % 28 < 9 ? "0" : "") + std::to_string(1 + pair % 28);
    std::unique_ptr<QProcess> runs[2];
    for (int side = 0; side < 2; ++side)
      runs[side] = cli.Start({"--file", log.string(), "add",
                              date + "\t" + subject(pair, "ab"[side]) + "\t" + std::to_string(pair)});
    for (auto& run : runs) {
      const CliResult r = CliRunner::Finish(*run);
      if (r.finished && r.status == 0 && r.err.empty()) {
        ++succeeded;
      } else if (++failed <= 3) {  // the first few are enough to see why
        ADD_FAILURE() << "pair " << pair << ": finished " << r.finished << ", status " << r.status << ", "
                      << r.err;
      }
    }
  }
  EXPECT_EQ(succeeded, 2 * kPairs) << "adds that exited 0";

  std::map<std::string, int> seen;
  for (const std::string& s : SubjectsOf(ReadFile(log))) ++seen[s];
  int kept = 0;
  for (int pair = 0; pair < kPairs; ++pair)
    for (const char side : {'a', 'b'}) kept += seen[subject(pair, side)] == 1 ? 1 : 0;
  EXPECT_EQ(kept, 2 * kPairs) << "lines kept once each";
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(2 * kPairs)) << "no other line";
  // No temporary file left, and nothing of Brivo's own beside the log.
  EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"log.txt"}));
}

// An editor that takes no lock writes the log by temp-and-rename, again and again, while
// brivo-cli adds to it: every line the editor wrote is in the file at the end. (The
// editor's own rename may still drop an add's line, which is the editor's doing.)
TEST_F(ParallelCliTest, AnEditorThatTakesNoLockLosesNoLine) {
  constexpr int kOutside = 200;
  const fs::path folder = TempDir() / "logs";
  fs::create_directories(folder);
  const fs::path log = folder / "log.txt";
  {
    // Large enough that a save takes a while: the editor's renames land inside saves.
    std::ofstream out(log, std::ios::binary);
    for (int i = 0; i < 20000; ++i) out << "2024-01-01\tOld " << i << "\t1\r\n";
  }
  QProcess editor;
  editor.setWorkingDirectory(QString::fromStdString(folder.string()));
  editor.start(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"),
       QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); cat log.txt > e.tmp && "
                      "printf '2024-05-01\\tOutside %s\\t1\\r\\n' $i >> e.tmp && mv e.tmp log.txt || "
                      "exit 1; sleep 0.02; done")
           .arg(kOutside)});
  ASSERT_TRUE(editor.waitForStarted());
  const CliRunner cli(TempDir() / "home");
  int adds = 0, saved = 0, failed = 0;
  while (editor.state() != QProcess::NotRunning) {
    const CliResult r =
        cli.Run({"--file", log.string(), "add", "2024-06-01\tAdd " + std::to_string(adds) + "\t1"});
    ++adds;
    // Where a slow build's save never fits between two renames, the add gives up after its
    // tries and says so: a failure told, never one reported as success.
    const bool busy =
        r.finished && r.status == 1 && r.err.find("is being changed by another program") != std::string::npos;
    if (r.finished && r.status == 0)
      ++saved;
    else if (!busy && ++failed <= 3)
      ADD_FAILURE() << r.status << " " << r.err;
    editor.waitForFinished(0);
  }
  editor.waitForFinished(30000);
  ASSERT_EQ(editor.exitCode(), 0) << editor.readAllStandardError().toStdString();

  std::map<std::string, int> seen;
  for (const std::string& s : SubjectsOf(ReadFile(log))) ++seen[s];
  int kept = 0;
  for (int i = 1; i <= kOutside; ++i) kept += seen["Outside " + std::to_string(i)] == 1 ? 1 : 0;
  EXPECT_EQ(kept, kOutside) << "of the editor's lines, beside " << adds << " adds";
  std::printf("[ figure ] %d of %d outside lines kept, beside %d adds (%d saved)\n", kept, kOutside, adds,
              saved);
  EXPECT_GT(saved, 0);
}

// ---------------------------------------------------------------------------------------
// The window with other writers

const char kMerged[] = "Saved onto the log another program changed.";
const char kReloaded[] = "Reloaded: another program changed the log.";

class LiveWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    services.clipboardText = []() -> std::optional<std::string> { return "2024-06-15\tPasted\t3"; };
    cli_ = std::make_unique<CliRunner>(TempDir() / "cli");
  }

  void CliAdd(const std::string& line) {
    const CliResult r = cli_->Run({"--file", LogPath().string(), "add", line});
    EXPECT_TRUE(r.finished && r.status == 0) << r.status << " " << r.err;
    EXPECT_EQ(r.err, "");
  }

  QLabel& Status() { return *Window().findChild<QLabel*>(QStringLiteral("statusText")); }
  std::string StatusText() { return Status().toolTip().toStdString(); }

  // The subjects the list shows, without the end row.
  std::multiset<std::string> Listed() {
    std::multiset<std::string> out;
    for (int row = 0; row + 1 < Model().rowCount(); ++row) out.insert(Cell(row, 3));
    return out;
  }
  int RowOf(const std::string& subject) {
    for (int row = 0; row + 1 < Model().rowCount(); ++row)
      if (Cell(row, 3) == subject) return row;
    ADD_FAILURE() << subject << " is not listed";
    return -1;
  }
  // Lets the event loop run until the list shows subject, for 10 s at most.
  bool ListShows(const std::string& subject) {
    return QTest::qWaitFor([&] { return Listed().count(subject) > 0; }, 10000);
  }

  std::unique_ptr<CliRunner> cli_;
};

// Paste, Edit, Del and Add in the window, each after brivo-cli added a line: every change
// is made on the file brivo-cli wrote, and the last line brivo-cli adds comes in by itself.
TEST_F(LiveWindowTest, WindowAndCliChangesAllKept) {
  StartWith({"2024-06-01\tA\t1", "2024-06-02\tB\t2\tx", "2024-06-03\tC\t3"});
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"Paste", [&] { Command(kCmdPaste); }},
      {"Edit",
       [&] {
         Focus(RowOf("B"));
         OnDialog(kTemplateEntry, [](QDialog& d) {
           Type(d, kEditSubject, "B edited");
           return true;
         });
         Command(kCmdEdit);
       }},
      {"Del",
       [&] {
         Focus(RowOf("C"));
         Command(kCmdDel);
       }},
      {"Add",
       [&] {
         OnDialog(kTemplateEntry, [](QDialog& d) {
           Type(d, kEditSubject, "Added");
           SetDate(d, kEditDate, 2024, 6, 12);
           return true;
         });
         Command(kCmdAdd);
       }},
  };
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    CliAdd("2024-06-0" + std::to_string(4 + n) + "\tCli " + std::to_string(n) + "\t" + std::to_string(n));
    ++n;
    Status().clear();
    Status().setToolTip(QString());
    step.change();
    EXPECT_EQ(StatusText(), kMerged);
  }
  CliAdd("2024-06-20\tCli 4\t4");
  ASSERT_TRUE(ListShows("Cli 4"));
  EXPECT_EQ(StatusText(), kReloaded);

  // Every line whole, tags too; brivo-cli saved last, in date order.
  EXPECT_EQ(ReadFile(LogPath()),
            "2024-06-01\tA\t1\r\n2024-06-02\tB edited\t2\tx\r\n2024-06-04\tCli 0\t0\r\n"
            "2024-06-05\tCli 1\t1\r\n2024-06-06\tCli 2\t2\r\n2024-06-07\tCli 3\t3\r\n"
            "2024-06-12\tAdded\t0\r\n2024-06-15\tPasted\t3\r\n2024-06-20\tCli 4\t4\r\n");
  EXPECT_EQ(Listed(), (std::multiset<std::string>{"A", "B edited", "Cli 0", "Cli 1", "Cli 2", "Cli 3",
                                                  "Added", "Pasted", "Cli 4"}));
  ExpectAsked(messages, {QuestionBox("Delete 'C' of 06/03?")});
}

// Another program holds the log's lock: the window goes on (its menus, its list) while the
// change waits; it is saved once the lock is free, or, after Cancel, stays in memory.
TEST_F(LiveWindowTest, AChangeWaitsForTheLockWithoutHoldingUpTheWindow) {
  StartWith({"2024-06-01\tA\t1"});
  const std::string before = ReadFile(LogPath());
  auto holder = std::make_unique<LogLock>();
  ASSERT_TRUE(LockLog(*holder, LogPath().string(), 0));
  Command(kCmdPaste);
  auto* cancel = Window().findChild<QToolButton*>(QStringLiteral("lockCancel"));
  ASSERT_NE(cancel, nullptr);
  EXPECT_TRUE(Window().WaitingForLock());
  EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->isVisibleTo(&Window()); }, 1000));
  EXPECT_EQ(StatusText(), "Not saved yet: another program is writing the log.");
  EXPECT_EQ(ReadFile(LogPath()), before);
  EXPECT_EQ(Listed().count("Pasted"), 1u);  // shown, and pending
  QTest::qWait(300);
  EXPECT_EQ(ReadFile(LogPath()), before);  // still held: not written
  holder.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadFile(LogPath()) != before; }, 5000));
  EXPECT_EQ(ReadFile(LogPath()), before + "2024-06-15\tPasted\t3\r\n");
  EXPECT_FALSE(Window().WaitingForLock());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isVisibleTo(&Window()); }, 1000));
  EXPECT_EQ(StatusText(), "The change is saved.");

  // Cancelled: the change stays in the window and in no file; the next change saves it.
  const std::string saved = ReadFile(LogPath());
  holder = std::make_unique<LogLock>();
  ASSERT_TRUE(LockLog(*holder, LogPath().string(), 0));
  Command(kCmdPaste);
  ASSERT_TRUE(Window().WaitingForLock());
  cancel->click();
  EXPECT_FALSE(Window().WaitingForLock());
  EXPECT_EQ(StatusText().rfind("The change was not saved", 0), 0u) << StatusText();
  holder.reset();
  QTest::qWait(300);
  EXPECT_EQ(ReadFile(LogPath()), saved);
  EXPECT_EQ(Listed().count("Pasted"), 2u);
  Command(kCmdPaste);
  EXPECT_EQ(ReadFile(LogPath()), saved + "2024-06-15\tPasted\t3\r\n2024-06-15\tPasted\t3\r\n");
  ExpectAsked(messages, {});
}

// The writer that held the lock changed the log meanwhile: the retried save is made on its
// version, and the list shows all of it again, in date order, as the file now is.
TEST_F(LiveWindowTest, ARetriedSaveOnAChangedLogShowsItWhole) {
  StartWith({"2024-06-01\tA\t1\tx", "2024-06-20\tB\t2"});
  auto holder = std::make_unique<LogLock>();
  ASSERT_TRUE(LockLog(*holder, LogPath().string(), 0));
  Command(kCmdPaste);
  ASSERT_TRUE(Window().WaitingForLock());
  const std::string outside = "2024-06-01\tA\t1\tx\r\n2024-06-10\tOutside\t7\r\n2024-06-20\tB\t2\r\n";
  WriteFile(LogPath(), outside);
  holder.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().WaitingForLock(); }, 5000));
  EXPECT_EQ(ReadFile(LogPath()),
            "2024-06-01\tA\t1\tx\r\n2024-06-10\tOutside\t7\r\n2024-06-15\tPasted\t3\r\n2024-06-20\tB\t2\r\n");
  EXPECT_EQ(Listed(), (std::multiset<std::string>{"A", "Outside", "Pasted", "B"}));
  EXPECT_LT(RowOf("Outside"), RowOf("Pasted"));
  EXPECT_LT(RowOf("Pasted"), RowOf("B"));
  EXPECT_EQ(StatusText(), "The change is saved.");
}

// How an editor or a sync tool writes the log: a new file renamed over it, or the same
// file rewritten in place.
struct OutsideWrite {
  const char* name;
  bool rename;
};

void PrintTo(const OutsideWrite& w, std::ostream* os) { *os << w.name; }

class ReplacedLogTest : public LiveWindowTest, public ::testing::WithParamInterface<OutsideWrite> {
 protected:
  void WriteOutside(const std::string& text) {
    if (GetParam().rename) {
      const fs::path temp = TempDir() / "Brivo.txt.sync-tmp";
      WriteFile(temp, text);
      fs::rename(temp, LogPath());
    } else {
      std::ofstream out(LogPath(), std::ios::binary | std::ios::trunc);
      out << text;
    }
  }
};

const std::vector<std::string> kTwo = {"2024-06-01\tA\t1", "2024-06-02\tB\t2"};
const std::string kOutside = "2024-06-01\tA synced\t1\r\n2024-06-02\tB\t2\r\n2024-06-05\tOutside\t7\r\n";

// The window's next change is made on the new version, before any reload.
TEST_P(ReplacedLogTest, NextChangeKeepsTheOutsideEdit) {
  StartWith(kTwo);
  WriteOutside(kOutside);
  Command(kCmdPaste);
  EXPECT_EQ(ReadFile(LogPath()), kOutside + "2024-06-15\tPasted\t3\r\n");
  EXPECT_EQ(Listed(), (std::multiset<std::string>{"A synced", "B", "Outside", "Pasted"}));
  EXPECT_EQ(StatusText(), kMerged);
  EXPECT_TRUE(messages.shown.empty());
}

// An edit of an entry the other program removed is not made on some other entry: it is
// told, and the file keeps the other program's version.
TEST_P(ReplacedLogTest, ChangeOfAnEntryRemovedOutsideIsToldNotGuessed) {
  StartWith(kTwo);
  WriteOutside("2024-06-01\tA\t1\r\n2024-06-05\tOutside\t7\r\n");
  Focus(RowOf("B"));
  OnDialog(kTemplateEntry, [](QDialog& d) {
    Type(d, kEditSubject, "B edited");
    return true;
  });
  Command(kCmdEdit);
  ExpectAsked(messages,
              {WarningBox("1 change could not be made: another program changed or removed the entries in '" +
                          LogPath().string() + "'.")});
  EXPECT_EQ(ReadFile(LogPath()), "2024-06-01\tA\t1\r\n2024-06-05\tOutside\t7\r\n");
  EXPECT_EQ(Listed(), (std::multiset<std::string>{"A", "Outside"}));
}

// Without a change the window reloads by itself and says so; the reload writes nothing.
TEST_P(ReplacedLogTest, ReloadShowsTheNewEntriesAndSaysSo) {
  StartWith(kTwo);
  Focus(RowOf("B"));
  WriteOutside(kOutside);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Status().toolTip().isEmpty(); }, 10000));
  EXPECT_EQ(StatusText(), kReloaded);
  EXPECT_EQ(Listed(), (std::multiset<std::string>{"A synced", "B", "Outside"}));
  EXPECT_EQ(Cell(Focused(), 3), "B");  // the focused entry stays focused
  EXPECT_EQ(ReadFile(LogPath()), kOutside);
  EXPECT_TRUE(messages.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Writers, ReplacedLogTest,
                         ::testing::Values(OutsideWrite{"RenamedOver", true},
                                           OutsideWrite{"RewrittenInPlace", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brivo::testing
