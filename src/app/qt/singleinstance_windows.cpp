// SPDX-License-Identifier: MIT
// Where instances meet on Windows: a local socket (a named pipe) named after the user.
#include <QDir>

#include "app/qt/singleinstance.h"
#include "app/qt/singleinstance_platform.h"

namespace brivo {

QString InstanceFolder() { return QDir::tempPath(); }

QString singleinstance_internal::SocketName(const char* name) {
  return QString::fromLatin1(name) + u'-' + qEnvironmentVariable("USERNAME");
}

}  // namespace brivo
