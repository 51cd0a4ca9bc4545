// SPDX-License-Identifier: MIT
#include "sync/syncthing.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <fstream>
#include <random>

namespace brivo::testing {

namespace fs = std::filesystem;

namespace {

// A port no one listens on now (the kernel's choice), on the loopback address only.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 makes bind choose a free port, which getsockname then reads back. If any step fails,
  // port stays 0, and Prepare takes that as failure.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  // The port is released here because syncthing itself must bind it later.
  if (fd >= 0) ::close(fd);
  return port;
}

// Answers an empty string when the program is not on the PATH, which Unavailable tests for.
QString Syncthing() { return QStandardPaths::findExecutable(QStringLiteral("syncthing")); }

// Keeps the system environment but points HOME into the device's own folder, so the two instances
// share no home with each other or with the user.
QProcessEnvironment EnvOf(const SyncDevice& d) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(d.home.string()));
  env.insert("STNODEFAULTFOLDER", "1");
  env.insert("STNOUPGRADE", "1");
  env.insert("STNORESTART", "1");
  env.insert("STMONITORED", "1");  // no monitor process: the one started is the one stopped
  return env;
}

// The child dies with the test process, whatever ends it.
void DieWithParent(QProcess& p) {
  // The modifier runs in the child between fork and exec, and the setting survives exec. It must
  // therefore be installed before start.
  p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void WriteText(const fs::path& p, const std::string& text) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << text;
}

}  // namespace

// The names do more than label: they become folder and log file names, and WriteConfig compares
// against "A" to decide which side dials.
SyncPair::SyncPair(const fs::path& dir) : dir_(dir) {
  a.name = "A";
  b.name = "B";
}

SyncPair::~SyncPair() { Stop(); }

std::string SyncPair::Unavailable() {
  if (Syncthing().isEmpty()) return "syncthing is not installed (Debian package syncthing; scripts/deps)";
  QProcess p;
  DieWithParent(p);
  p.start(Syncthing(), {QStringLiteral("--version")});
  // The wait fails both when the program cannot start and when it takes over 20 s. The exit status
  // is checked apart because an exit code means nothing after a crash.
  if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    p.kill();
    p.waitForFinished(2000);
    return "syncthing --version does not run here: " + p.readAllStandardError().toStdString();
  }
  return {};
}

// Fills everything WriteConfig needs from a device: paths, ID, API key and ports. The order
// matters, since generate creates the certificate in home from which the second command derives
// the device ID.
bool SyncPair::Prepare(SyncDevice& d, std::string& why) {
  d.home = dir_ / d.name / "home";
  d.folder = dir_ / d.name / "sync";
  d.local = dir_ / d.name / "local";
  fs::create_directories(d.home);
  // Syncthing refuses to sync a folder without its marker; the name must match markerName in
  // WriteConfig.
  fs::create_directories(d.folder / ".stfolder");
  fs::create_directories(d.local);
  QProcess p;
  DieWithParent(p);
  p.setProcessEnvironment(EnvOf(d));
  p.start(Syncthing(),
          {QStringLiteral("generate"), QStringLiteral("--home=") + QString::fromStdString(d.home.string()),
           QStringLiteral("--no-default-folder"), QStringLiteral("--skip-port-probing")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    p.kill();
    p.waitForFinished(2000);
    why = "syncthing generate failed: " + p.readAllStandardError().toStdString();
    return false;
  }
  // The same QProcess is reused once generate has finished, and keeps its environment and child
  // modifier.
  p.start(Syncthing(),
          {QStringLiteral("serve"), QStringLiteral("--home=") + QString::fromStdString(d.home.string()),
           QStringLiteral("--device-id")});
  if (!p.waitForFinished(20000) || p.exitCode() != 0) {
    why = "syncthing --device-id failed";
    return false;
  }
  // The ID is printed with a line end, which would otherwise end up inside the configuration's
  // attributes.
  d.id = p.readAllStandardOutput().trimmed().toStdString();
  std::random_device rd;
  // The same key goes into the configuration and into the header that Request sends.
  d.apiKey = "brivo-test-" + std::to_string(rd()) + std::to_string(rd());
  d.guiPort = FreePort();
  d.listenPort = FreePort();
  if (d.id.empty() || d.guiPort == 0 || d.listenPort == 0) {
    why = "no device ID or no free port";
    return false;
  }
  return true;
}

void SyncPair::WriteConfig(SyncDevice& d, const SyncDevice& other) {
  // Only A dials (B knows no address of A, with discovery off): two instances dialing each
  // other at once refuse one of the connections and back off for half a minute.
  auto device = [&d](const SyncDevice& x) {
    // In A's file both devices get a tcp address. In B's file only B itself does, while A is
    // "dynamic", which resolves to nothing with announcements off.
    const std::string address = d.name == "A" || &x == &d ? "tcp://127.0.0.1:" + std::to_string(x.listenPort)
                                                          : std::string("dynamic");
    return "  <device id=\"" + x.id + "\" name=\"" + x.name +
           "\" compression=\"metadata\" introducer=\"false\">\n"
           "    <address>" +
           address + "</address>\n    <autoAcceptFolders>false</autoAcceptFolders>\n  </device>\n";
  };
  // Discovery, relays and NAT are off, so the instances meet only over loopback. The short rescan
  // and reconnection intervals keep the tests' waits short, and up to 100 conflict copies are kept
  // so that there is something to merge. Zero free-space limits stop a nearly full disk from
  // halting the sync.
  const std::string config =
      "<configuration version=\"36\">\n"
      "  <folder id=\"brivo\" label=\"brivo\" path=\"" +
      d.folder.string() +
      "\" type=\"sendreceive\" rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\""
      " ignorePerms=\"false\" autoNormalize=\"true\">\n"
      "    <filesystemType>basic</filesystemType>\n"
      "    <device id=\"" +
      d.id + "\"></device>\n    <device id=\"" + other.id +
      "\"></device>\n"
      "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
      "    <maxConflicts>100</maxConflicts>\n"
      "    <markerName>.stfolder</markerName>\n"
      "  </folder>\n" +
      device(d) + device(other) +
      "  <gui enabled=\"true\" tls=\"false\">\n"
      "    <address>127.0.0.1:" +
      std::to_string(d.guiPort) + "</address>\n    <apikey>" + d.apiKey +
      "</apikey>\n"
      "  </gui>\n"
      "  <options>\n"
      "    <listenAddress>tcp://127.0.0.1:" +
      std::to_string(d.listenPort) +
      "</listenAddress>\n"
      "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
      "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
      "    <relaysEnabled>false</relaysEnabled>\n"
      "    <natEnabled>false</natEnabled>\n"
      "    <urAccepted>-1</urAccepted>\n"
      "    <urSeen>3</urSeen>\n"
      "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
      "    <startBrowser>false</startBrowser>\n"
      "    <crashReportingEnabled>false</crashReportingEnabled>\n"
      "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
      "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
      "    <setLowPriority>false</setLowPriority>\n"
      "  </options>\n"
      "</configuration>\n";
  // Replaces the configuration that generate wrote; the certificate and key beside it stay, so the
  // ID remains valid.
  WriteText(d.home / "config.xml", config);
}

bool SyncPair::Start(std::string& why) {
  // Both devices are prepared before either configuration is written, because each file holds the
  // other's ID and A's also holds B's port. After a failure, processes already started run on
  // until Stop.
  if (!Prepare(a, why) || !Prepare(b, why)) return false;
  WriteConfig(a, b);
  WriteConfig(b, a);
  for (SyncDevice* d : {&a, &b}) {
    d->process = std::make_unique<QProcess>();
    DieWithParent(*d->process);
    d->process->setProcessEnvironment(EnvOf(*d));
    d->process->setProcessChannelMode(QProcess::MergedChannels);
    d->process->setStandardOutputFile(QString::fromStdString((dir_ / (d->name + ".log")).string()));
    d->process->start(Syncthing(), {QStringLiteral("serve"),
                                    QStringLiteral("--home=") + QString::fromStdString(d->home.string()),
                                    QStringLiteral("--no-browser"), QStringLiteral("--no-restart"),
                                    QStringLiteral("--no-upgrade"), QStringLiteral("--logflags=3")});
    if (!d->process->waitForStarted(10000)) {
      why = "syncthing serve did not start";
      return false;
    }
  }
  // A started process does not yet answer requests. Until it does, Connected is simply false and
  // the wait polls again.
  if (!WaitFor([this] { return Connected(); }, 60000)) {
    why = "the two instances did not connect within 60 s (see " + (dir_ / "A.log").string() + ")";
    return false;
  }
  return true;
}

// Asks each process to end and kills it if it has not within 10 s. Dropping the process makes a
// second call do nothing, so the destructor may follow an explicit Stop.
void SyncPair::Stop() {
  for (SyncDevice* d : {&a, &b}) {
    if (!d->process) continue;
    if (d->process->state() != QProcess::NotRunning) {
      d->process->terminate();
      if (!d->process->waitForFinished(10000)) {
        d->process->kill();
        d->process->waitForFinished(5000);
      }
    }
    d->process.reset();
  }
}

namespace {

// Makes an asynchronous request look synchronous by running a local event loop until the reply
// finishes. Other events of this process, such as a window's, are handled meanwhile. An empty
// result means failure.
QByteArray Request(SyncDevice& d, const std::string& path, bool post) {
  // Created at the first request, when the application object exists, and kept for the rest of the
  // process.
  static QNetworkAccessManager* manager = new QNetworkAccessManager;
  QNetworkRequest request(
      QUrl(QString::fromStdString("http://127.0.0.1:" + std::to_string(d.guiPort) + path)));
  request.setRawHeader("X-API-Key", QByteArray::fromStdString(d.apiKey));
  // A stalled request is aborted, which also emits finished, so the loop below ends.
  request.setTransferTimeout(10000);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  QNetworkReply* reply = post ? manager->post(request, QByteArray()) : manager->get(request);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  loop.exec();
  QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
  if (reply->error() != QNetworkReply::NoError && post) body = QByteArray();
  const bool ok = reply->error() == QNetworkReply::NoError;
  reply->deleteLater();
  // A success without a body is answered as "{}", so that Post can tell it from a failure by
  // emptiness alone.
  return ok ? (body.isEmpty() ? QByteArray("{}") : body) : QByteArray();
}

}  // namespace

// A failed request gives a null document; looking up keys in it yields undefined values, and
// toBool turns those into false.
QJsonDocument SyncPair::Get(SyncDevice& d, const std::string& path) {
  return QJsonDocument::fromJson(Request(d, path, false));
}

bool SyncPair::Post(SyncDevice& d, const std::string& path) { return !Request(d, path, true).isEmpty(); }

// Both sides are asked, since each one notices a connection on its own.
bool SyncPair::Connected() {
  for (auto [d, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    const QJsonDocument c = Get(*d, "/rest/system/connections");
    if (!c["connections"][QString::fromStdString(other->id)]["connected"].toBool()) return false;
  }
  return true;
}

// On A only, the side that dials: B never dials, so nothing is refused and backs off.
void SyncPair::Pause() {
  Post(a, "/rest/system/pause?device=" + b.id);
  // Each side drops the connection in its own time, so the wait covers both before the test
  // changes the logs apart.
  WaitFor(
      [this] {
        return !Get(a, "/rest/system/connections")["connections"][QString::fromStdString(b.id)]["connected"]
                    .toBool() &&
               !Get(b, "/rest/system/connections")["connections"][QString::fromStdString(a.id)]["connected"]
                    .toBool();
      },
      20000);
}

// Returns without waiting for the connection; callers wait for the outcome they need.
void SyncPair::Resume() { Post(a, "/rest/system/resume?device=" + b.id); }

void SyncPair::Rescan() {
  // Requests a scan now instead of leaving it to the watcher or the 2 s interval. The folder name
  // is the id given in WriteConfig.
  Post(a, "/rest/db/scan?folder=brivo");
  Post(b, "/rest/db/scan?folder=brivo");
}

bool SyncPair::WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds succeeds at once, even
  // with a timeout of 0. A slow condition can overrun the limit, as time is checked only between
  // tests.
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    // Pauses 100 ms in an event loop rather than sleeping, so that windows, timers and file
    // watchers in this process can bring about what is awaited.
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace brivo::testing
