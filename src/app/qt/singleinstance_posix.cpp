// SPDX-License-Identifier: MIT
// Where instances meet on Linux: a socket in a folder only this user can enter.
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include "app/qt/singleinstance.h"
#include "app/qt/singleinstance_platform.h"

namespace brivo {

namespace {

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

}  // namespace

QString InstanceFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A runtime folder that others may enter or write is no place to meet (nor the user's).
  if (!runtime.isEmpty() && IsPrivateFolder(runtime)) return runtime;
  const QString own = QStringLiteral("/brivo-%1").arg(::getuid());
  if (QString temp = PrivateFolder(QDir::tempPath() + own); !temp.isEmpty()) return temp;
  // Another user may have taken the temp name first; the cache folder is the user's alone.
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (cache.isEmpty() || !QDir().mkpath(cache)) return {};
  return PrivateFolder(cache + own);
}

QString singleinstance_internal::SocketName(const char* name) {
  const QString folder = InstanceFolder();
  return folder.isEmpty() ? QString() : folder + u'/' + QLatin1String(name);
}

}  // namespace brivo
