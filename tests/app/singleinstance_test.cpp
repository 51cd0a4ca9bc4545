// One Brivo per user, with real processes: a second start exits 0 and leaves the first
// running; a killed instance's socket does not block the next start; a client that sends
// garbage or nothing does not hang the first.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <filesystem>

#include "app/programprocess.h"
#include "app/qt/singleinstance.h"
#include "support/fakes.h"

namespace brivo::testing {
namespace {

class SingleInstanceTest : public ProgramProcessTest {
 protected:
  QString Socket() const { return Runtime() + "/BrivoWndClass"; }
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

TEST_F(SingleInstanceTest, TheMessageRaisesTheFirstWindow) {
  const bool had = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", Runtime().toUtf8());
  {
    SingleInstance first;
    int raised = 0;
    first.onActivate = [&raised] { ++raised; };
    ASSERT_TRUE(ClaimInstance(first));
    SingleInstance second;
    EXPECT_FALSE(ClaimInstance(second));
    EXPECT_TRUE(NotifyRunningInstance());
    QElapsedTimer t;
    t.start();
    while (raised == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(raised, 1);
  }
  if (had)
    qputenv("XDG_RUNTIME_DIR", saved);
  else
    qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace brivo::testing
