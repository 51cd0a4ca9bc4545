// SPDX-License-Identifier: MIT
// One Brivo per user, with real processes: a second start exits 0 and leaves the first
// running; a killed instance's socket does not block the next start; a client that sends
// garbage or nothing does not hang the first; a first that does not answer does not keep
// a later start from running. The meeting folder is one only the user can enter.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QWidget>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>

#include "app/apptest.h"
#include "app/programprocess.h"
#include "app/qt/singleinstance.h"

namespace brivo::testing {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const fs::path& value) : name_(name) {
    if (qEnvironmentVariableIsSet(name)) saved_ = qgetenv(name);
    qputenv(name, QByteArray::fromStdString(value.string()));
  }
  ~ScopedEnv() {
    if (saved_)
      qputenv(name_, *saved_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<QByteArray> saved_;
};

std::string OwnName() { return "brivo-" + std::to_string(::getuid()); }

class SingleInstanceTest : public ProgramProcessTest {
 protected:
  void SetUp() override {
    ProgramProcessTest::SetUp();
    folder_ = Runtime();
  }
  QString Socket() const { return folder_ + "/BrivoWndClass"; }
  // Waits until the first instance listens (it creates its socket at start).
  bool Listening() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      QLocalSocket s;
      s.connectToServer(Socket());
      if (s.waitForConnected(100)) return true;
      QThread::msleep(50);
    }
    return false;
  }
  // Starts a second instance and answers whether it ended at once with exit code 0.
  bool SecondStartExits() {
    QProcess& p = Launch();
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  // Waits, at most 15 s, until p has said text on stderr.
  static bool SaysOnStderr(QProcess& p, const char* text) {
    QByteArray said;
    QElapsedTimer t;
    t.start();
    while (!said.contains(text) && t.elapsed() < 15000 && p.state() == QProcess::Running) {
      p.waitForReadyRead(100);
      said += p.readAllStandardError();
    }
    return said.contains(text);
  }

  QString folder_;  // where the program is to meet
};

TEST_F(SingleInstanceTest, SecondStartExitsAndTheFirstRuns) {
  QProcess& first = Launch();
  ASSERT_TRUE(Listening());
  EXPECT_TRUE(SecondStartExits());
  EXPECT_EQ(first.state(), QProcess::Running);
  // Only this user may enter the socket's folder or connect.
  EXPECT_EQ(QFileInfo(Socket()).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
}

TEST_F(SingleInstanceTest, KilledInstanceDoesNotBlockTheNextStart) {
  QProcess& first = Launch();
  ASSERT_TRUE(Listening());
  first.kill();
  ASSERT_TRUE(first.waitForFinished(5000));
  ASSERT_TRUE(QFileInfo::exists(Socket()));  // left behind
  QProcess& next = Launch();
  ASSERT_TRUE(Listening());
  EXPECT_FALSE(next.waitForFinished(500));  // it became the running instance
  EXPECT_TRUE(SecondStartExits());
}

TEST_F(SingleInstanceTest, GarbageOrSilentClientsDoNotHangTheFirst) {
  QProcess& first = Launch();
  ASSERT_TRUE(Listening());
  QLocalSocket silent;
  silent.connectToServer(Socket());
  ASSERT_TRUE(silent.waitForConnected(2000));
  QLocalSocket noisy;
  noisy.connectToServer(Socket());
  ASSERT_TRUE(noisy.waitForConnected(2000));
  noisy.write(QByteArray(100000, '\x7f'));
  noisy.waitForBytesWritten(1000);
  EXPECT_TRUE(SecondStartExits());
  EXPECT_EQ(first.state(), QProcess::Running);
}

// A first instance that is stopped still holds the lock and its socket still accepts; the
// later start gets no answer, says so and opens its own window.
TEST_F(SingleInstanceTest, StoppedFirstInstanceDoesNotSilenceTheNextStart) {
  QProcess& first = Launch();
  ASSERT_TRUE(Listening());
  {
    // Stopped only once its start-up is over: stopped inside it, it may hold the settings
    // file's lock, which the next start would wait on instead of the instance's answer.
    ScopedEnv runtime("XDG_RUNTIME_DIR", Runtime().toStdString());
    ASSERT_TRUE(NotifyRunningInstance(10000));
  }
  ASSERT_EQ(::kill(static_cast<pid_t>(first.processId()), SIGSTOP), 0);
  channels_ = QProcess::SeparateChannels;
  QProcess& next = Launch();
  EXPECT_TRUE(SaysOnStderr(next, kInstanceNoAnswer));
  EXPECT_FALSE(next.waitForFinished(500));
  EXPECT_EQ(next.state(), QProcess::Running);
}

TEST_F(SingleInstanceTest, TheMessageRaisesTheFirstWindowBeforeItIsAnswered) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", Runtime().toStdString());
  SingleInstance first;
  int raised = 0;
  first.onActivate = [&raised] { ++raised; };
  ASSERT_TRUE(ClaimInstance(first));
  SingleInstance second;
  EXPECT_FALSE(ClaimInstance(second));
  // The answer needs this thread's event loop, so the request is sent from another.
  auto answered = std::async(std::launch::async, [] { return NotifyRunningInstance(5000); });
  QElapsedTimer t;
  t.start();
  while (answered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_EQ(answered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(answered.get());
  EXPECT_EQ(raised, 1);
}

// The lock is held, but nobody listens (the socket is gone), or the listener never reads
// (its event loop is stuck): no answer.
TEST_F(SingleInstanceTest, ALockHolderThatDoesNotAnswerIsReported) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", Runtime().toStdString());
  {
    QLockFile lock(Socket() + ".lock");
    ASSERT_TRUE(lock.tryLock(0));
    SingleInstance second;
    EXPECT_FALSE(ClaimInstance(second));
    EXPECT_FALSE(NotifyRunningInstance(500));
  }
  SingleInstance stuck;
  int raised = 0;
  stuck.onActivate = [&raised] { ++raised; };
  ASSERT_TRUE(ClaimInstance(stuck));
  EXPECT_FALSE(NotifyRunningInstance(500));  // no events are processed here meanwhile
  EXPECT_EQ(raised, 0);
}

// A lock that is no regular file (or a link onto another user's) is not used: the start
// runs on its own at once, and the file stays as it was.
TEST_F(SingleInstanceTest, ALockThatIsNoRegularFileIsLeftAloneAndTheStartRunsOnItsOwn) {
  ScopedEnv runtime("XDG_RUNTIME_DIR", Runtime().toStdString());
  const std::string lock = (Socket() + ".lock").toStdString();
  const fs::path theirs = fs::path(Runtime().toStdString()) / "theirs";
  struct Case {
    const char* name;
    std::function<bool()> make;
  } cases[] = {
      {"fifo", [&] { return ::mkfifo(lock.c_str(), 0600) == 0; }},
      {"folder", [&] { return fs::create_directory(lock); }},
      {"link onto another user's file",
       [&] {
         if (::geteuid() != 0) return false;  // only root can give a file away
         WriteFile(theirs, "1\n");
         return ::chown(theirs.c_str(), 65534, 65534) == 0 && (fs::create_symlink(theirs, lock), true);
       }},
  };
  for (const Case& c : cases) {
    if (!c.make()) {
      std::printf("skipped %s: not possible here\n", c.name);
      continue;
    }
    struct stat before {};
    ASSERT_EQ(::lstat(lock.c_str(), &before), 0) << c.name;
    SingleInstance instance;
    EXPECT_TRUE(ClaimInstance(instance)) << c.name;
    EXPECT_EQ(instance.lock, nullptr) << c.name;
    struct stat after {};
    ASSERT_EQ(::lstat(lock.c_str(), &after), 0) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    fs::remove_all(lock);
    fs::remove_all(theirs);
  }
}

TEST_F(SingleInstanceTest, NoAnswerIsShownOverTheWindow) {
  QWidget window;
  window.show();
  ReportNoAnswer(&window);
  auto* box = window.findChild<QMessageBox*>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_EQ(box->text().toStdString(), kInstanceNoAnswer);
  EXPECT_EQ(box->windowModality(), Qt::WindowModal);  // the window's own start goes on
  box->close();
}

// The ways a folder can fail to be the user's own.
enum class Unsafe { WideMode, Link, OtherOwner };
// Where such folders are planted: the runtime folder; it and the temp folder's
// brivo-<uid>; and also the cache folder's brivo-<uid>.
enum class Planted { Runtime, RuntimeAndTemp, Everywhere };

struct FolderCase {
  Unsafe unsafe;
  Planted planted;
};

void PrintTo(const FolderCase& c, std::ostream* os) {
  *os << "unsafe " << static_cast<int>(c.unsafe) << ", planted " << static_cast<int>(c.planted);
}

std::string CaseName(const ::testing::TestParamInfo<FolderCase>& info) {
  const char* unsafe[] = {"WideMode", "Link", "OtherOwner"};
  const char* planted[] = {"Runtime", "RuntimeAndTemp", "Everywhere"};
  return std::string(planted[static_cast<int>(info.param.planted)]) + "_" +
         unsafe[static_cast<int>(info.param.unsafe)];
}

class InstanceFolderTest : public SingleInstanceTest, public ::testing::WithParamInterface<FolderCase> {
 protected:
  // Makes path a folder that fails the test in the case's way.
  void Plant(const fs::path& path) {
    switch (GetParam().unsafe) {
      case Unsafe::WideMode:
        fs::create_directories(path);
        fs::permissions(path,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::replace);
        break;
      case Unsafe::Link: {
        const fs::path target = path.string() + "-target";
        fs::create_directories(target);
        fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(path.parent_path());
        fs::create_directory_symlink(target, path);
        break;
      }
      case Unsafe::OtherOwner:
        fs::create_directories(path);
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        break;
    }
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    planted_.emplace_back(path, st);
  }
  // True iff path is a real folder of this user with mode 0700.
  static bool Private(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
  }
  void ExpectPlantedUnchanged() {
    for (const auto& [path, before] : planted_) {
      struct stat st {};
      ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.st_mode, before.st_mode) << path;
      EXPECT_EQ(st.st_uid, before.st_uid) << path;
    }
  }

  std::vector<std::pair<fs::path, struct stat>> planted_;
};

TEST_P(InstanceFolderTest, UnsafeFoldersAreRefusedForAPrivateOne) {
  if (GetParam().unsafe == Unsafe::OtherOwner && ::geteuid() != 0)
    GTEST_SKIP() << "only root can give a folder to another user";
  const fs::path runtime = root_ / "planted-run";
  const fs::path cache = root_ / "home" / ".cache";
  ScopedEnv r("XDG_RUNTIME_DIR", runtime);
  ScopedEnv t("TMPDIR", root_ / "tmp");
  ScopedEnv c("XDG_CACHE_HOME", cache);
  Plant(runtime);
  if (GetParam().planted != Planted::Runtime) Plant(root_ / "tmp" / OwnName());
  if (GetParam().planted == Planted::Everywhere) Plant(cache / OwnName());

  const QString folder = InstanceFolder();
  switch (GetParam().planted) {
    case Planted::Runtime: EXPECT_EQ(folder.toStdString(), (root_ / "tmp" / OwnName()).string()); break;
    case Planted::RuntimeAndTemp: EXPECT_EQ(folder.toStdString(), (cache / OwnName()).string()); break;
    case Planted::Everywhere: EXPECT_TRUE(folder.isEmpty()) << folder.toStdString(); break;
  }
  if (!folder.isEmpty()) {
    EXPECT_TRUE(Private(folder));
  }
  ExpectPlantedUnchanged();
}

INSTANTIATE_TEST_SUITE_P(Folders, InstanceFolderTest,
                         ::testing::Values(FolderCase{Unsafe::WideMode, Planted::Runtime},
                                           FolderCase{Unsafe::Link, Planted::Runtime},
                                           FolderCase{Unsafe::OtherOwner, Planted::Runtime},
                                           FolderCase{Unsafe::WideMode, Planted::RuntimeAndTemp},
                                           FolderCase{Unsafe::Link, Planted::RuntimeAndTemp},
                                           FolderCase{Unsafe::OtherOwner, Planted::RuntimeAndTemp},
                                           FolderCase{Unsafe::WideMode, Planted::Everywhere},
                                           FolderCase{Unsafe::Link, Planted::Everywhere},
                                           FolderCase{Unsafe::OtherOwner, Planted::Everywhere}),
                         CaseName);

// With the runtime folder too open and the temp name taken by a link, two starts still
// meet in the cache folder.
TEST_F(SingleInstanceTest, TwoStartsMeetInTheFallbackFolder) {
  fs::permissions(Runtime().toStdString(),
                  fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all,
                  fs::perm_options::replace);
  const fs::path target = root_ / "elsewhere";
  fs::create_directories(target);
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(target, root_ / "tmp" / OwnName());
  folder_ = QString::fromStdString((root_ / "home" / ".cache" / OwnName()).string());

  QProcess& first = Launch();
  ASSERT_TRUE(Listening());
  EXPECT_TRUE(SecondStartExits());
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_FALSE(QFileInfo::exists(Runtime() + "/BrivoWndClass"));
  EXPECT_TRUE(fs::is_empty(target));
}

// brivo FILE opens FILE, and the next plain start opens it again (OpenFile), as Open does;
// a second start with a FILE has the running window open it, relative to where it started.
TEST_F(SingleInstanceTest, AStartWithAFileOpensItHereOrInTheRunningWindow) {
  const fs::path one = root_ / "one.txt";
  const fs::path two = root_ / "two.txt";
  WriteFile(one, "2024-06-01\tOne\t1\r\n");
  WriteFile(two, "2024-06-02\tTwo\t2\r\n");
  // The settings file names the log in use once the start is done.
  auto opened = [this](const fs::path& log) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
      QSettings conf(QString::fromStdString(Conf().string()), QSettings::IniFormat);
      if (conf.value("OpenFile").toString().toStdString() == log.string()) return true;
      QThread::msleep(50);
    }
    return false;
  };
  QProcess& first = Launch({}, {QString::fromStdString(one.string())});
  ASSERT_TRUE(Listening());
  EXPECT_TRUE(opened(one));

  QProcess relative;
  relative.setProcessEnvironment(env_);
  relative.setWorkingDirectory(QString::fromStdString(root_.string()));
  relative.start(binary_, {"two.txt"});
  ASSERT_TRUE(relative.waitForFinished(10000));
  EXPECT_EQ(relative.exitCode(), 0);
  EXPECT_TRUE(opened(two));
  EXPECT_EQ(first.state(), QProcess::Running);

  QProcess wrong;
  wrong.setProcessEnvironment(env_);
  wrong.start(binary_, {"--no-such-option"});
  ASSERT_TRUE(wrong.waitForFinished(10000));
  EXPECT_EQ(wrong.exitCode(), 2);
  EXPECT_TRUE(wrong.readAllStandardError().contains("unknown option '--no-such-option'"));
}

}  // namespace
}  // namespace brivo::testing
