// SPDX-License-Identifier: MIT
#include "app/programprocess.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <signal.h>

namespace brivo::testing {

namespace fs = std::filesystem;

// Builds a private folder tree and environment, and starts the built program in it as separate
// processes. Launch applies env_ and channels_ as they are at that moment, so a test changes them
// before the call. The fixture owns the processes, and TearDown ends those still running.
void ProgramProcessTest::SetUp() {
  AppTest::SetUp();
  binary_ = QCoreApplication::applicationDirPath() + "/brivo";
  // The skip leaves before root_ and env_ are filled; TearDown still runs, with no processes to
  // end.
  if (!QFileInfo::exists(binary_)) GTEST_SKIP() << "brivo is not built next to the tests";
  root_ = TempDir();
  for (const char* d : {"run", "tmp", "config/ovanta", "home/Documents"}) fs::create_directories(root_ / d);
  // Replaces the mode whatever the umask left, as a runtime folder must be its owner's alone.
  fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
  WriteFile(root_ / "home" / "Documents" / "Brivo.txt", "2024-06-01\tA\t1\r\n");
  env_ = QProcessEnvironment::systemEnvironment();
  env_.insert("XDG_RUNTIME_DIR", Runtime());
  env_.insert("XDG_CONFIG_HOME", QString::fromStdString((root_ / "config").string()));
  env_.insert("HOME", QString::fromStdString((root_ / "home").string()));
  // The program's fall-back folders are the test's, not the user's.
  env_.insert("TMPDIR", QString::fromStdString((root_ / "tmp").string()));
  env_.insert("XDG_CACHE_HOME", QString::fromStdString((root_ / "home" / ".cache").string()));
  env_.insert("QT_QPA_PLATFORM", "offscreen");
}

void ProgramProcessTest::TearDown() {
  for (auto& p : processes_) {
    if (p->state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(p->processId()), SIGCONT);
      p->kill();
      p->waitForFinished(5000);
    }
  }
  AppTest::TearDown();
}

QProcess& ProgramProcessTest::Launch(const QStringList& prefix, const QStringList& args) {
  // Held by pointer, so references returned earlier stay valid when the vector grows.
  processes_.push_back(std::make_unique<QProcess>());
  QProcess& p = *processes_.back();
  p.setProcessEnvironment(env_);
  p.setProcessChannelMode(channels_);
  if (prefix.isEmpty()) {
    p.start(binary_, args);
  } else {
    // With prefix {"nice", "-n", "5"} this runs nice -n 5 brivo args; the wait below then proves
    // only that nice started.
    p.start(prefix.front(), prefix.mid(1) << binary_ << args);
  }
  EXPECT_TRUE(p.waitForStarted(5000));
  return p;
}

}  // namespace brivo::testing
