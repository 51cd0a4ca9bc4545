#include "app/qt/singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brivo {

namespace {

constexpr char kName[] = "BrivoWndClass";
constexpr char kRaise[] = "raise\n";

QString SocketName() {
#ifdef Q_OS_WIN
  return QString::fromLatin1(kName) + u'-' + qEnvironmentVariable("USERNAME");
#else
  const QString folder = InstanceFolder();
  return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(kName);
#endif
}

#ifndef Q_OS_WIN
// True iff path is a real folder (no link) of this user that only this user can enter.
bool IsPrivateFolder(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

// Creates folder with mode 0700 when it is missing; answers it iff it is then private. A
// folder that exists is never changed: it may be someone else's.
QString PrivateFolder(const QString& folder) {
  ::mkdir(QFile::encodeName(folder).constData(), 0700);
  return IsPrivateFolder(folder) ? folder : QString();
}
#endif

}  // namespace

QString InstanceFolder() {
#ifdef Q_OS_WIN
  return QDir::tempPath();
#else
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A runtime folder that others may enter or write is no place to meet (nor the user's).
  if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return runtime;
  const QString own = QStringLiteral("/brivo-%1").arg(::getuid());
  if (QString temp = PrivateFolder(QDir::tempPath() + own); !temp.isEmpty()) return temp;
  // Another user may have taken the temp name first; the cache folder is the user's alone.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty() || !QDir().mkpath(cache)) return {};
  return PrivateFolder(cache + own);
#endif
}

bool ClaimInstance(SingleInstance& instance) {
  const QString name = SocketName();
  if (name.isEmpty()) return true;  // no safe place to meet: run unguarded
  instance.lock = std::make_unique<QLockFile>(name + QLatin1String(".lock"));
  instance.lock->setStaleLockTime(0);  // stale only when its process is gone
  if (!instance.lock->tryLock(0)) {
    instance.lock.reset();
    return false;
  }
  // We hold the lock, so any socket file left is a killed instance's.
  QLocalServer::removeServer(name);
  instance.server = std::make_unique<QLocalServer>();
  instance.server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!instance.server->listen(name)) return true;  // still the first; later starts just fail to reach us
  QLocalServer* server = instance.server.get();
  auto* activate = &instance.onActivate;
  QObject::connect(server, &QLocalServer::newConnection, server, [server, activate] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      // Never wait on a client: read what arrives, and drop it after a moment at most.
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, activate] {
        const QByteArray got = socket->read(64);
        if (got.startsWith(kRaise) && *activate) (*activate)();
        socket->disconnectFromServer();
      });
      QTimer::singleShot(1000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
      });
    }
  });
  return true;
}

bool NotifyRunningInstance(int timeoutMs) {
  const QString name = SocketName();
  if (name.isEmpty()) return false;
  QElapsedTimer clock;
  clock.start();
  // The first instance may still be starting: try again until the time is up.
  while (true) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(200)) {
      socket.write(kRaise);
      const bool sent = socket.waitForBytesWritten(500);
      socket.disconnectFromServer();
      return sent;
    }
    if (clock.elapsed() > timeoutMs) return false;
    QThread::msleep(100);
  }
}

}  // namespace brivo
