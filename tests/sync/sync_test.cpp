// Brivo beside a real sync engine: two Syncthing instances on this machine share a folder
// with the log; brivo-cli, the core and a window on each side change it, apart and together.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/cliprocess.h"
#include "app/listmodel.h"
#include "app/uitest.h"
#include "app/undo.h"
#include "core/log/livefile.h"
#include "core/log/logfile.h"
#include "core/log/syncmerge.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "sync/syncthing.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::vector<std::string> ConflictCopies(const SyncDevice& d) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(d.folder))
    if (IsConflictCopyName("Brivo.txt", e.path().filename().string())) out.push_back(e.path().filename().string());
  return out;
}

std::multiset<std::string> LinesOf(const std::string& bytes) {
  std::multiset<std::string> out;
  for (const std::string_view l : SavedLinesOf(bytes)) out.emplace(l);
  return out;
}

// The window alone, with a conflict copy put beside its log by hand.
class SyncCopyWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    for (const char* v : {"XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
      const char* old = getenv(v);
      saved_.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
    }
    setenv("XDG_STATE_HOME", (TempDir() / "state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (TempDir() / "run").c_str(), 1);
  }
  void TearDown() override {
    UiTest::TearDown();
    for (const auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SyncCopyWindowTest, ACopyThatAppearsIsMergedAsOneUndoStep) {
  WriteLog({"2027-01-01\tshared\t0", "2027-01-02\tgone\t0"});
  Start();
  // This device adds a line; the other deleted one and added one. The sync tool keeps this
  // device's version as the copy and the other's as the log, as Syncthing does.
  CliRunner cli(TempDir() / "home");
  ASSERT_EQ(cli.Run({"--file", LogPath().string(), "add", "2027-01-03\tmine\t0"}).status, 0);
  ASSERT_TRUE(SyncPair::WaitFor([this] { return Model().rowCount() == 4; }, 5000));
  const fs::path copy = TempDir() / "Brivo.sync-conflict-20270102-101500-ABCDEFG.txt";
  fs::rename(LogPath(), copy);
  WriteFile(TempDir() / ".syncthing.Brivo.txt.tmp", "2027-01-01\tshared\t0\n2027-01-04\ttheirs\t0\n");
  fs::rename(TempDir() / ".syncthing.Brivo.txt.tmp", LogPath());
  ASSERT_TRUE(SyncPair::WaitFor([this] { return Status().rfind("Merged", 0) == 0; }, 5000)) << Status();
  EXPECT_EQ(Status(), "Merged 1 entry from a sync conflict copy of 'Brivo.txt'.");
  const std::string merged = "2027-01-01\tshared\t0\r\n2027-01-03\tmine\t0\r\n2027-01-04\ttheirs\t0\r\n";
  EXPECT_EQ(ReadFile(LogPath()), merged);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(Model().rowCount(), 4);
  EXPECT_EQ(UndoAction()->text().toStdString(), "Undo Merge of a sync conflict copy");
  UndoLast();
  EXPECT_EQ(ReadFile(LogPath()), "2027-01-01\tshared\t0\r\n2027-01-04\ttheirs\t0\r\n");
  RedoNext();
  EXPECT_EQ(ReadFile(LogPath()), merged);
}

class SyncEngineTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    const std::string why = SyncPair::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    pair_ = std::make_unique<SyncPair>(TempDir());
    std::string failed;
    ASSERT_TRUE(pair_->Start(failed)) << failed;
    for (const char* v : {"XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
      const char* old = getenv(v);
      saved_.push_back({v, old ? std::optional<std::string>(old) : std::nullopt});
    }
    On(B());  // the window's side
  }
  void TearDown() override {
    UiTest::TearDown();  // the window first: it watches B's folder
    pair_.reset();       // stops both instances, whatever the test did
    for (const auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  }

  SyncDevice& A() { return pair_->a; }
  SyncDevice& B() { return pair_->b; }

  // This process's Brivo works as on device d: its state and lock folders.
  void On(const SyncDevice& d) {
    setenv("XDG_STATE_HOME", d.State().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", d.Runtime().c_str(), 1);
  }

  // brivo-cli on device d.
  CliResult Cli(const SyncDevice& d, std::vector<std::string> args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(d.local.string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((d.local / "config").string()));
    env.insert("XDG_STATE_HOME", QString::fromStdString(d.State().string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(d.Runtime().string()));
    p.setProcessEnvironment(env);
    QStringList list{QStringLiteral("--file"), QString::fromStdString(d.Log().string())};
    for (const std::string& a : args) list << QString::fromStdString(a);
    p.start(QStringLiteral(BRIVO_CLI), list);
    return CliRunner::Finish(p);
  }
  void CliAdd(const SyncDevice& d, const std::string& line) {
    const CliResult r = Cli(d, {"add", line});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // A change made by Brivo's core on device d, as the window makes it: the line `find`
  // deleted (put empty) or replaced by `put`.
  void CoreChange(const SyncDevice& d, const std::string& find, const std::string& put) {
    On(d);
    Session s;
    ASSERT_TRUE(LoadLogFile(s, d.Log().string()));
    NoteVersionRead(s);
    int at = -1;
    for (std::size_t i = 0; i < s.EntryList.size() && at < 0; ++i)
      if (SavedLine(s, s.View(i)) == find) at = static_cast<int>(i);
    ASSERT_GE(at, 0) << find;
    std::optional<Change> c =
        put.empty() ? MakeDeleteChange(s, at) : MakeEditChange(s, at, ReadLogLine(s, put));
    ASSERT_TRUE(c && ApplyChange(s, *c));
    ASSERT_TRUE(SaveChange(s, *c).written);
    On(B());
  }

  // Both devices hold the same log, and no conflict copy.
  bool Settled() {
    return fs::exists(A().Log()) && Slurp(A().Log()) == Slurp(B().Log()) && ConflictCopies(A()).empty() &&
           ConflictCopies(B()).empty();
  }
  bool WaitSettled(int ms = 60000) {
    pair_->Rescan();
    return SyncPair::WaitFor([this] { return Settled(); }, ms);
  }
  // The paused instances see what each side did, then meet again.
  void Reconnect() {
    pair_->Rescan();
    pair_->Resume();
  }

  std::unique_ptr<SyncPair> pair_;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(SyncEngineTest, AnAddReachesTheOtherDeviceAndAConflictCopyIsMerged) {
  QElapsedTimer timer;
  timer.start();
  CliAdd(A(), "2027-01-01\tshared\t0");
  CliAdd(A(), "2027-01-02\tdelete me\t0");
  CliAdd(A(), "2027-01-03\tedit me\t0");
  ASSERT_TRUE(WaitSettled());

  StartOn(B().Log().string());
  ASSERT_EQ(Model().rowCount(), 4);  // three entries and the end row
  CliAdd(A(), "2027-01-04\tfrom A\t1");
  ASSERT_TRUE(SyncPair::WaitFor([this] { return Model().rowCount() == 5; }, 30000))
      << "the window on B did not show A's add";
  EXPECT_EQ(Status(), "Reloaded: another program changed the log.");

  // Apart: each side changes the log as its user would.
  pair_->Pause();
  CliAdd(A(), "2027-01-05\tadded on A\t0");
  CoreChange(A(), "2027-01-02\tdelete me\t0", "");
  {
    std::ofstream f(A().Log(), std::ios::binary | std::ios::app);
    f << "2027-01-06\tappended by an editor\t0\n";  // as an editor appends, LF only
  }
  CliAdd(B(), "2027-01-07\tadded on B\t0");
  CoreChange(B(), "2027-01-03\tedit me\t0", "2027-01-03\tedited on B\t0");
  Reconnect();

  // The window on B merges the copy the engine makes; both devices end alike.
  bool merged = false;
  ASSERT_TRUE(SyncPair::WaitFor(
      [&] {
        merged = merged || Status().rfind("Merged ", 0) == 0;
        return merged && Settled();
      },
      90000))
      << "status: " << Status() << "; copies on A " << ConflictCopies(A()).size() << ", on B "
      << ConflictCopies(B()).size();
  const std::string log = Slurp(B().Log());
  EXPECT_EQ(log,
            "2027-01-01\tshared\t0\r\n"
            "2027-01-03\tedited on B\t0\r\n"
            "2027-01-04\tfrom A\t1\r\n"
            "2027-01-05\tadded on A\t0\r\n"
            "2027-01-06\tappended by an editor\t0\r\n"
            "2027-01-07\tadded on B\t0\r\n");
  EXPECT_EQ(Model().rowCount(), 7);
  // The merge is one step back, and forth again.
  EXPECT_EQ(UndoAction()->text().toStdString(), "Undo Merge of a sync conflict copy");
  UndoLast();
  EXPECT_NE(Slurp(B().Log()), log) << Status() << " / " << (messages.shown.empty() ? "" : messages.shown.back().text);
  RedoNext();
  EXPECT_EQ(Slurp(B().Log()), log);
  EXPECT_TRUE(WaitSettled());
  std::printf("[ engine test: %.1f s ]\n", static_cast<double>(timer.elapsed()) / 1000);
}

}  // namespace
}  // namespace brivo::testing
