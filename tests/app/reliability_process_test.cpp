// SPDX-License-Identifier: MIT
// The real program started as a process on hostile ground: a settings file with values of
// the wrong kind or size, or one it may not read or write; ten starts at once; a runtime
// folder shared with another user.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/apptest.h"
#include "app/programprocess.h"
#include "support/immutable.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

class ProcessTest : public ProgramProcessTest {
 protected:
  void TearDown() override {
    SetImmutable(Conf(), false);
    ProgramProcessTest::TearDown();
  }

  // True iff p is still running after ms milliseconds (it did not crash or exit).
  static bool StillRunning(QProcess& p, int ms) {
    return !p.waitForFinished(ms) && p.state() == QProcess::Running;
  }

  // Waits until the file holds text (the start-up writes the settings at its end).
  bool ConfHolds(const std::string& text) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
      if (fs::is_regular_file(Conf()) && ReadFile(Conf()).find(text) != std::string::npos) return true;
      QThread::msleep(50);
    }
    return false;
  }
};

// A colour stored as text, a 10,000-character WDay and garbage lines: the group falls
// back to its defaults, which the start-up writes back, and the program runs.
TEST_F(ProcessTest, HostileSettingsFileGivesDefaultsAndTheProgramRuns) {
  std::string conf = "CrDataTx0=\"red\"\nWDay=\"" + std::string(10000, 'W') + "\"\nlfHeight=dword:zz\n";
  conf += std::string("=\n\"\n[General]\nNextHeader=\"unterminated\n") + std::string(3000, '\x01') +
          "\n\xff\xfe\n";
  WriteFile(Conf(), conf);
  QProcess& p = Launch();
  ASSERT_TRUE(ConfHolds("OpenFile=")) << ReadFile(Conf()).substr(0, 200);
  EXPECT_TRUE(StillRunning(p, 500));
  const std::string now = ReadFile(Conf());
  EXPECT_NE(now.find("CrDataTx0=dword:00808080"), std::string::npos);
  EXPECT_NE(now.find("WDay=\"SunMonTueWedThuFriSat\""), std::string::npos);
}

struct LockedConf {
  const char* name;
  bool folder;  // the settings file is a folder: it can be neither read nor written
};

void PrintTo(const LockedConf& c, std::ostream* os) { *os << c.name; }

class LockedConfTest : public ProcessTest, public ::testing::WithParamInterface<LockedConf> {};

// Settings that cannot be read or written are missing settings; nothing is shown.
TEST_P(LockedConfTest, ProgramStartsOnDefaults) {
  if (GetParam().folder) {
    fs::create_directories(Conf());
  } else {
    WriteFile(Conf(), "lfHeight=dword:0000000c\n");
    if (!SetImmutable(Conf(), true)) GTEST_SKIP() << "cannot make a file immutable here";
  }
  QProcess& p = Launch();
  EXPECT_TRUE(StillRunning(p, 3000));
  if (!GetParam().folder) {
    EXPECT_EQ(ReadFile(Conf()), "lfHeight=dword:0000000c\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, LockedConfTest,
                         ::testing::Values(LockedConf{"NotWritable", false}, LockedConf{"NotReadable", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe as the settings file or as user-dirs.dirs: the window starts (its event loop
// answers a second start) instead of waiting on the pipe, which is left as it was.
TEST_F(ProcessTest, APipeAsTheSettingsOrUserDirsDoesNotHangTheWindow) {
  for (const fs::path& pipe : {Conf(), root_ / "config" / "user-dirs.dirs"}) {
    SCOPED_TRACE(pipe.string());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    QProcess& first = Launch();
    // The second start only once the first is the instance: else they may swap roles.
    QElapsedTimer t;
    t.start();
    for (bool listening = false; !listening && t.elapsed() < 10000; QThread::msleep(20)) {
      QLocalSocket probe;
      probe.connectToServer(Runtime() + "/BrivoWndClass");
      listening = probe.waitForConnected(100);
    }
    QProcess& second = Launch();
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(StillRunning(first, 200));
    EXPECT_TRUE(fs::is_fifo(pipe));
    first.kill();
    first.waitForFinished(5000);
    fs::remove(pipe);
  }
}

TEST_F(ProcessTest, TenParallelStartsLeaveExactlyOneRunning) {
  for (int i = 0; i < 10; ++i) Launch();
  auto exited = [this] {
    int n = 0;
    for (auto& p : processes_) n += p->state() == QProcess::NotRunning ? 1 : 0;
    return n;
  };
  QElapsedTimer t;
  t.start();
  while (exited() < 9 && t.elapsed() < 20000) {
    for (auto& p : processes_) p->waitForFinished(0);
    QThread::msleep(50);
  }
  QThread::msleep(300);  // the one left must stay
  for (auto& p : processes_) p->waitForFinished(0);
  EXPECT_EQ(exited(), 9);
  for (auto& p : processes_) {
    if (p->state() == QProcess::NotRunning) {
      EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
      EXPECT_EQ(p->exitCode(), 0);
    }
  }
}

// A runtime folder that other users may write (a misconfigured XDG_RUNTIME_DIR) is no
// place to meet: another user's Brivo there neither takes the user's start for a second
// one nor receives its message.
TEST_F(ProcessTest, AnotherUsersInstanceInASharedRuntimeFolderIsIgnored) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  const fs::path shared = root_ / "shared";
  const fs::path otherHome = root_ / "other";
  fs::create_directories(shared);
  fs::create_directories(otherHome / "Documents");
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
  fs::permissions(otherHome, fs::perms::all, fs::perm_options::replace);
  fs::permissions(otherHome / "Documents", fs::perms::all, fs::perm_options::replace);
  fs::permissions(root_, fs::perms::all, fs::perm_options::add);
  fs::permissions(root_.parent_path(), fs::perms::others_exec, fs::perm_options::add);

  const QProcessEnvironment mine = env_;
  env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(shared.string()));
  env_.insert("HOME", QString::fromStdString(otherHome.string()));
  env_.insert("XDG_CONFIG_HOME", QString::fromStdString((otherHome / "config").string()));
  env_.insert("TMPDIR", QString::fromStdString(otherHome.string()));
  QProcess& other = Launch({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  ASSERT_TRUE(StillRunning(other, 1500)) << "Brivo does not run as another user here";

  env_ = mine;
  env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(shared.string()));
  env_.insert("TMPDIR", QString::fromStdString((root_ / "run").string()));
  QProcess& own = Launch();
  EXPECT_TRUE(StillRunning(own, 2000)) << "the user's start took the other user's Brivo for its own";
  EXPECT_EQ(other.state(), QProcess::Running);
}

// --help and --version print and exit, with no display and no window.
TEST_F(ProcessTest, HelpAndVersionPrintAndExitWithoutADisplay) {
  env_.remove("QT_QPA_PLATFORM");
  env_.remove("DISPLAY");
  env_.remove("WAYLAND_DISPLAY");
  struct Case {
    const char* arg;
    const char* starts;
  } cases[] = {{"--help", "Usage: brivo"}, {"-h", "Usage: brivo"}, {"--version", "brivo "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    QProcess p;
    p.setProcessEnvironment(env_);
    p.start(binary_, {QString::fromUtf8(c.arg)});
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().startsWith(c.starts));
  }
  EXPECT_FALSE(fs::exists(Conf()));  // nothing started
}

}  // namespace
}  // namespace brivo::testing
