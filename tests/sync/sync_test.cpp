// SPDX-License-Identifier: MIT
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
#include "core/log/logfile.h"
#include "core/log/sharedsave.h"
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
    if (IsConflictCopyName("Brivo.txt", e.path().filename().string()))
      out.push_back(e.path().filename().string());
  return out;
}

// The lines of a file as the reader takes them: up to each LF, a CR before it dropped.
std::multiset<std::string> LinesOf(const std::string& bytes) {
  std::multiset<std::string> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.insert(line);
    at = end + 1;
  }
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
  // In the line ends of the file it is merged into.
  const std::string merged = "2027-01-01\tshared\t0\n2027-01-03\tmine\t0\n2027-01-04\ttheirs\t0\n";
  EXPECT_EQ(ReadFile(LogPath()), merged);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EQ(Model().rowCount(), 4);
  EXPECT_EQ(Undo().UndoAction()->text().toStdString(), "Undo Merge of a sync conflict copy");
  Undo().UndoLast();
  EXPECT_EQ(ReadFile(LogPath()), "2027-01-01\tshared\t0\n2027-01-04\ttheirs\t0\n");
  Undo().RedoNext();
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
  EXPECT_EQ(Undo().UndoAction()->text().toStdString(), "Undo Merge of a sync conflict copy");
  Undo().UndoLast();
  EXPECT_NE(Slurp(B().Log()), log) << Status() << " / "
                                   << (messages.shown.empty() ? "" : messages.shown.back().text);
  Undo().RedoNext();
  EXPECT_EQ(Slurp(B().Log()), log);
  EXPECT_TRUE(WaitSettled());
  std::printf("[ engine test: %.1f s ]\n", static_cast<double>(timer.elapsed()) / 1000);
}

// What the rules say Brivo keeps per device: its log, the version it takes both sides to
// have had (none before it read one from outside), and whether the file is its own write.
struct ModelDevice {
  std::multiset<std::string> log;
  std::optional<std::multiset<std::string>> base;
  bool own = false;
};

std::size_t Count(const std::multiset<std::string>& m, const std::string& l) { return m.count(l); }

// The merge by the rules: per line, neither side below the base keeps the larger count, neither
// above it the smaller, else one side's deletion and the other's addition both hold.
std::multiset<std::string> ModelMerge(const std::optional<std::multiset<std::string>>& base,
                                      const std::multiset<std::string>& x,
                                      const std::multiset<std::string>& y) {
  std::set<std::string> all(x.begin(), x.end());
  all.insert(y.begin(), y.end());
  std::multiset<std::string> out;
  for (const std::string& l : all) {
    const int b = base ? static_cast<int>(Count(*base, l)) : 0;
    const int a = static_cast<int>(Count(x, l)), c = static_cast<int>(Count(y, l));
    const int keep = (a >= b && c >= b) ? std::max(a, c) : (a <= b && c <= b) ? std::min(a, c) : a + c - b;
    for (int i = 0; i < keep; ++i) out.insert(l);
  }
  return out;
}

std::multiset<std::string> Common(const std::multiset<std::string>& x, const std::multiset<std::string>& y) {
  std::multiset<std::string> out;
  std::set_intersection(x.begin(), x.end(), y.begin(), y.end(), std::inserter(out, out.end()));
  return out;
}

TEST_F(SyncEngineTest, FiftyRandomRoundsEndAsTheModelSays) {
  QElapsedTimer timer;
  timer.start();
  std::mt19937 rng(29);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* subjects[] = {"tea", "run", "swim", "call", "read"};
  auto randomLine = [&] {
    const int day = 1 + pick(28);
    return std::string("2027-01-") + (day < 10 ? "0" : "") + std::to_string(day) + "\t" + subjects[pick(5)] +
           "\t" + std::to_string(pick(3));
  };
  ModelDevice model[2];
  SyncDevice* device[2] = {&A(), &B()};

  // One change by Brivo on device i: brivo-cli adds, the core deletes and edits.
  auto change = [&](int i) {
    ModelDevice& m = model[i];
    if (!m.own && fs::exists(device[i]->Log())) m.base = m.log;  // read from outside
    const int what = m.log.empty() ? 0 : pick(10);
    std::string line;
    if (what < 6) {
      line = what < 5 || m.log.empty() ? randomLine()
                                       : *std::next(m.log.begin(), pick(static_cast<int>(m.log.size())));
      CliAdd(*device[i], line);
      m.log.insert(line);
    } else {
      const std::string old = *std::next(m.log.begin(), pick(static_cast<int>(m.log.size())));
      const std::string put = what < 8 ? std::string() : randomLine();
      CoreChange(*device[i], old, put);
      m.log.erase(m.log.find(old));
      if (!put.empty()) m.log.insert(put);
    }
    m.own = true;
  };
  auto received = [&](int i, const std::multiset<std::string>& log) {
    model[i].log = log;
    model[i].own = false;
  };

  int conflicts = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (round == 0 || pick(5) < 3) {
      const int i = pick(2);
      for (int n = 1 + pick(2); n > 0; --n) change(i);
      ASSERT_TRUE(WaitSettled());
      received(1 - i, model[i].log);
    } else {
      pair_->Pause();
      int changes[2] = {pick(3), pick(3)};
      if (changes[0] + changes[1] == 0) changes[pick(2)] = 1;
      for (int i = 0; i < 2; ++i)
        for (int n = 0; n < changes[i]; ++n) change(i);
      Reconnect();
      const int m = pick(2);
      SyncDevice& merger = *device[m];
      ASSERT_TRUE(SyncPair::WaitFor([&] { return Settled() || !ConflictCopies(merger).empty(); }, 60000));
      if (!Settled()) {
        ++conflicts;
        // The copy is the other version; the log may still be settling: wait for both.
        ASSERT_TRUE(SyncPair::WaitFor([&] { return Slurp(A().Log()) == Slurp(B().Log()); }, 60000));
        const CliResult r = Cli(merger, {"sync-merge"});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        const std::multiset<std::string> merged = ModelMerge(model[m].base, model[0].log, model[1].log);
        model[m].base = Common(model[0].log, model[1].log);
        model[m].log = merged;
        model[m].own = true;
        ASSERT_TRUE(WaitSettled());
        received(1 - m, merged);
      } else {
        ASSERT_EQ(changes[0] > 0 ? model[0].log : model[1].log, changes[1] > 0 ? model[1].log : model[0].log);
        const int i = changes[0] > 0 ? 0 : 1;
        received(1 - i, model[i].log);
      }
    }
    const std::string bytes = Slurp(A().Log());
    ASSERT_EQ(bytes, Slurp(B().Log()));
    ASSERT_EQ(LinesOf(bytes), model[0].log);
    ASSERT_EQ(model[0].log, model[1].log);
  }
  std::printf("[ random run: 50 rounds, %d conflicts merged, %.1f s ]\n", conflicts,
              static_cast<double>(timer.elapsed()) / 1000);
}

}  // namespace
}  // namespace brivo::testing
