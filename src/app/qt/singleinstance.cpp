// SPDX-License-Identifier: MIT
#include "app/qt/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/qt/singleinstance_platform.h"
#include "core/file/safefile.h"

namespace brivo {

namespace {

constexpr char kName[] = "BrivoWndClass";
constexpr char kRaise[] = "raise\n";
constexpr char kOpen[] = "open ";  // then the path, UTF-8 in base64 (a name may hold a line break)
constexpr char kRaised[] = "raised\n";
constexpr qsizetype kMaxRequest = 16384;

QString SocketName() { return singleinstance_internal::SocketName(kName); }

// What is left of deadline, in milliseconds, at most cap.
int Remaining(const QDeadlineTimer& deadline, int cap) {
  return static_cast<int>(std::min<qint64>(deadline.remainingTime(), cap));
}

}  // namespace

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
