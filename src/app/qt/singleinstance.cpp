// SPDX-License-Identifier: MIT
#include "app/qt/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/file/safefile.h"

namespace brivo {

namespace {

constexpr char kName[] = "BrivoWndClass";
constexpr char kRaise[] = "raise\n";
constexpr char kOpen[] = "open ";  // then the path, UTF-8 in base64 (a name may hold a line break)
constexpr char kRaised[] = "raised\n";
constexpr qsizetype kMaxRequest = 16384;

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

// What is left of deadline, in milliseconds, at most cap.
int Remaining(const QDeadlineTimer& deadline, int cap) {
  return static_cast<int>(std::min<qint64>(deadline.remainingTime(), cap));
}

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
  const QString lockPath = name + QLatin1String(".lock");
  // Qt's lock reads a lock file it finds, and would wait forever on a pipe there.
  if (const int refused = WriteRefused(QFile::encodeName(lockPath).toStdString())) {
    std::fprintf(
        stderr, "brivo: the lock '%s' is no regular file of this user's (%s); this window runs on its own.\n",
        QFile::encodeName(lockPath).constData(), std::strerror(refused));
    return true;
  }
  instance.lock = std::make_unique<QLockFile>(lockPath);
  instance.lock->setStaleLockTime(0);  // stale only when its process is gone
  if (!instance.lock->tryLock(0)) {
    instance.lock.reset();
    return false;
  }
  // We hold the lock, so any socket file left is a killed instance's.
  QLocalServer::removeServer(name);
  instance.server = std::make_unique<QLocalServer>();
  instance.server->setSocketOptions(QLocalServer::UserAccessOption);
  // Should listening fail, later starts get no answer and run on their own.
  if (!instance.server->listen(name)) return true;
  QLocalServer* server = instance.server.get();
  auto* activate = &instance.onActivate;
  auto* open = &instance.onOpen;
  QObject::connect(server, &QLocalServer::newConnection, server, [server, activate, open] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      // Never wait on a client: read what arrives, and drop it after a moment at most.
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      auto got = std::make_shared<QByteArray>();
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, activate, open, got] {
        if (got->size() >= kMaxRequest) return;  // answered already
        *got += socket->read(kMaxRequest - got->size());
        if (!got->contains('\n') && got->size() < kMaxRequest) return;
        if (got->startsWith(kRaise)) {
          if (*activate) (*activate)();
          socket->write(kRaised);
        } else if (got->startsWith(kOpen) && got->contains('\n')) {
          const QByteArray encoded =
              got->mid(qsizetype(sizeof kOpen) - 1, got->indexOf('\n') - qsizetype(sizeof kOpen) + 1);
          const auto decoded =
              QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
          if (decoded) {
            if (*activate) (*activate)();
            socket->write(kRaised);
            // Opening may ask or tell something: the later start has its answer first.
            const QString path = QString::fromUtf8(*decoded);
            if (*open && !path.isEmpty())
              QTimer::singleShot(0, QCoreApplication::instance(), [open, path] {
                if (*open) (*open)(path);
              });
          }
        }
        got->resize(kMaxRequest);
        socket->disconnectFromServer();  // after what was written has gone
      });
      QTimer::singleShot(1000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
      });
    }
  });
  return true;
}

bool NotifyRunningInstance(int timeoutMs, const QString& openPath) {
  const QString name = SocketName();
  if (name.isEmpty()) return false;
  const QDeadlineTimer deadline(timeoutMs);
  // The first instance may still be starting: try again until the time is up.
  while (!deadline.hasExpired()) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(Remaining(deadline, 200))) {
      if (openPath.isEmpty())
        socket.write(kRaise);
      else
        socket.write(QByteArray(kOpen) + openPath.toUtf8().toBase64() + '\n');
      socket.flush();
      QByteArray answer;
      while (!answer.contains('\n') && answer.size() < kMaxRequest &&
             socket.waitForReadyRead(Remaining(deadline, timeoutMs)))
        answer += socket.read(kMaxRequest);
      return answer.startsWith(kRaised);
    }
    QThread::msleep(static_cast<unsigned long>(std::max(0, Remaining(deadline, 100))));
  }
  return false;
}

void ReportNoAnswer(QWidget* window) {
  std::fprintf(stderr, "%s\n", kInstanceNoAnswer);
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Brivo"),
                              QString::fromUtf8(kInstanceNoAnswer), QMessageBox::Ok, window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace brivo
