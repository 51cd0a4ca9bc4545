// SPDX-License-Identifier: MIT
// The settings key on Linux: a small text file in the core's settings-file format, written
// by the program itself, where Qt's settings store would keep it.
#include "app/qt/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QVariant>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "app/qt/services.h"
#include "core/base/settingsfile.h"
#include "core/base/text.h"
#include "core/file/fileaccess.h"
#include "core/file/safefile.h"

namespace brivo {

namespace {

// Unreadable values stay in the map as a marker so that a rewrite keeps them.
struct Unreadable {
  QString text;
};

}  // namespace
}  // namespace brivo

Q_DECLARE_METATYPE(brivo::Unreadable)

namespace brivo {
namespace {

using Values = QMap<QString, QVariant>;

// The codec's text is well-formed already. QString::fromUtf8 (and fromUtf16) would also drop
// a leading BOM of each name and value, which the file's decoding kept.
QString FromUtf8(std::string_view text) {
  const std::u16string units = Utf8ToUtf16(text);
  return QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
}

Values ReadTyped(const std::string& bytes) {
  Values map;
  for (const auto& [name, v] : ReadSettingsText(bytes)) {
    if (v.kind == RegValue::Kind::Number)
      map.insert(FromUtf8(name), QVariant::fromValue<uint>(v.number));
    else if (v.kind == RegValue::Kind::String)
      map.insert(FromUtf8(name), FromUtf8(v.text));
    else
      map.insert(FromUtf8(name), QVariant::fromValue(Unreadable{FromUtf8(v.text)}));
  }
  return map;
}

QByteArray WriteTyped(const Values& map) {
  SettingsValues values;
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    RegValue r;
    const QVariant& v = it.value();
    if (v.metaType() == QMetaType::fromType<Unreadable>()) {
      r.text = v.value<Unreadable>().text.toStdString();
    } else if (v.metaType() == QMetaType::fromType<uint>()) {
      r.kind = RegValue::Kind::Number;
      r.number = v.toUInt();
    } else {
      r.kind = RegValue::Kind::String;
      r.text = v.toString().toStdString();
    }
    values.insert_or_assign(it.key().toStdString(), std::move(r));
  }
  const std::string text = WriteSettingsText(values);
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool SameValue(const QVariant& a, const QVariant& b) {
  if (a.metaType() != b.metaType()) return false;
  if (a.metaType() == QMetaType::fromType<uint>()) return a.toUInt() == b.toUInt();
  if (a.metaType() == QMetaType::fromType<QString>()) return a.toString() == b.toString();
  return false;
}

std::string Local(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

// The key as the window knows it. The files are read (never waiting on a pipe or a device,
// only regular ones) where Qt's settings store finds them, and written by the file layer's
// replacement, only where the rule for Brivo's own files allows: never through a link onto
// a device, a pipe or another user's file. Refused, the settings live on for the session.
struct SettingsStore {
  QString folder;                 // the user's settings folder set for tests; empty: Qt's
  Values user;                    // the user's file as known, with the changes not yet written
  std::vector<Values> fallbacks;  // the organisation's and the system's files, in order
  Values pending;                 // set since the last write
  bool exists = false;            // the key: the user's file, or one created this session
  bool created = false;           // created this session and not written yet
  int refused = 0;                // why the user's file may not be written, for the session
  bool told = false;              // the notice is given once a session
  int holds = 0;                  // while above 0, writes wait
  std::function<void(const QString&)> tell;
  QString untold;  // a notice given before anyone listened
};

namespace {

using Store = SettingsStore;

// The key's state, kept with the window's hooks (made on first use).
Store& TheStore(Services& services) {
  if (!services.settingsStore) services.settingsStore = std::make_shared<Store>();
  return *services.settingsStore;
}

QStringList Files(const Store& s) {
  const QString user =
      (s.folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                          : s.folder) +
      u'/';
  QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  if (!dirs.isEmpty()) dirs.removeFirst();  // the user's folder
  QStringList files = {user + QLatin1String("ovanta/Brivo.conf"), user + QLatin1String("ovanta.conf")};
  for (const QString& d : dirs) files << d + QLatin1String("/ovanta/Brivo.conf");
  for (const QString& d : dirs) files << d + QLatin1String("/ovanta.conf");
  for (QString& f : files) f = QFileInfo(f).absoluteFilePath();
  return files;
}

QString UserFile(const Store& s) { return Files(s).front(); }

void Tell(Store& s, const QString& path, int error, bool refusal) {
  if (s.told) return;
  s.told = true;
  QString why;
  if (refusal && error == EISDIR)
    why = QStringLiteral("a folder");
  else if (refusal && error == EINVAL)
    why = QStringLiteral("not a regular file");
  else if (refusal && error == EACCES)
    why = QStringLiteral("a link to what another user owns");
  else
    why = QString::fromLocal8Bit(std::strerror(error));
  // The reason first: the bar may cut a long path.
  const QString text = QStringLiteral("Settings not saved (%1): %2").arg(why, path);
  if (s.tell)
    s.tell(text);
  else
    s.untold = text;
}

// Reads the key's files again; the changes not yet written stay over them. A user's file
// that may not be written is not read again either: the session's copy holds.
void Load(Store& s) {
  const QStringList files = Files(s);
  std::string bytes;
  if (s.refused == 0) {
    const int error = ReadRegularFile(Local(files.front()), bytes);
    s.exists = s.created || (error != ENOENT && error != ELOOP);
    s.user = ReadTyped(bytes);
    for (auto it = s.pending.cbegin(); it != s.pending.cend(); ++it) s.user.insert(it.key(), it.value());
  }
  s.fallbacks.clear();
  for (qsizetype i = 1; i < files.size(); ++i) {
    ReadRegularFile(Local(files[i]), bytes);
    s.fallbacks.push_back(ReadTyped(bytes));
  }
}

// Creates an empty file only its owner may read, so that the settings never are readable
// by others, not even for a moment.
bool CreatePrivate(const std::string& target, int& error) {
  const QString folder = QFileInfo(QFile::decodeName(target.c_str())).absolutePath();
  if (!QDir().mkpath(folder)) {
    error = ENOENT;
    return false;
  }
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST) {
    error = errno;
    return false;
  }
  if (fd >= 0) ::close(fd);
  return true;
}

// Writes the changes onto what the user's file holds now (another program's changes kept).
void Flush(Store& s) {
  if (s.holds > 0 || (s.pending.isEmpty() && !s.created)) return;
  const QString path = UserFile(s);
  std::string target;
  if (s.refused == 0) s.refused = WriteRefused(Local(path), &target);
  if (s.refused != 0) return Tell(s, path, s.refused, true);
  std::string bytes;
  const int error = ReadRegularFile(target, bytes);
  if (error != 0 && error != ENOENT) return Tell(s, path, error, false);
  Values out = ReadTyped(bytes);
  for (auto it = s.pending.cbegin(); it != s.pending.cend(); ++it) out.insert(it.key(), it.value());
  int created = 0;
  if (error == ENOENT && !CreatePrivate(target, created)) return Tell(s, path, created, false);
  const QByteArray text = WriteTyped(out);
  SafeFile f;
  if (!OpenSafeFile(f, target) || !WriteSafeFile(f, std::string_view(text.constData(), text.size())) ||
      !CommitSafeFile(f))
    return Tell(s, path, f.error, false);
  s.user = out;
  s.pending.clear();
  s.created = false;
}

void Set(Store& s, const QString& name, const QVariant& value) {
  const auto it = s.user.constFind(name);
  if (it != s.user.cend() && SameValue(*it, value) && !s.pending.contains(name)) return;
  s.user.insert(name, value);
  s.pending.insert(name, value);
}

QString Name(std::string_view name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

QString RegistryLocation(Services& services) { return UserFile(TheStore(services)); }

void SetRegistryFolder(Services& services, const QString& folder) {
  Store& s = TheStore(services);
  auto tell = std::move(s.tell);
  s = Store{};
  s.folder = folder;
  s.tell = std::move(tell);
}

void HoldRegistryWrites(Services& services) { ++TheStore(services).holds; }

void ReleaseRegistryWrites(Services& services) {
  Store& s = TheStore(services);
  if (s.holds > 0 && --s.holds == 0) Flush(s);
}

void OnRegistryNotice(Services& services, std::function<void(const QString&)> tell) {
  Store& s = TheStore(services);
  s.tell = std::move(tell);
  if (s.tell && !s.untold.isEmpty()) s.tell(std::exchange(s.untold, QString()));
}

QString DocumentsLocation() {
  // Qt reads this file by opening it, which waits forever on a pipe.
  const QString dirs = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QLatin1String("/user-dirs.dirs");
  std::string bytes;
  if (ReadRegularFile(Local(dirs), bytes) == EINVAL) return QDir::homePath() + QLatin1String("/Documents");
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void InstallRegistryHooks(Services& services) {
  TheStore(services);  // made now: the hooks share it with the record and its copies
  const std::shared_ptr<Store> store = services.settingsStore;
  services.regOpen = [store] {
    Store& s = *store;
    Load(s);
    return s.exists;
  };
  services.regCreate = [store] {
    Store& s = *store;
    Load(s);
    if (!s.exists) s.exists = s.created = true;
    return true;
  };
  services.regQuery = [store](std::string_view name) {
    const Store& s = *store;
    const QString key = Name(name);
    QVariant v = s.user.value(key);
    if (!s.user.contains(key))
      for (const Values& f : s.fallbacks)
        if (f.contains(key)) {
          v = f.value(key);
          break;
        }
    RegValue r;
    if (v.metaType() == QMetaType::fromType<uint>()) {
      r.kind = RegValue::Kind::Number;
      r.number = v.toUInt();
    } else if (v.metaType() == QMetaType::fromType<QString>()) {
      r.kind = RegValue::Kind::String;
      r.text = v.toString().toStdString();
    }
    return r;
  };
  services.regSetNumber = [store](std::string_view name, std::uint32_t value) {
    Set(*store, Name(name), QVariant::fromValue<uint>(value));
  };
  services.regSetString = [store](std::string_view name, std::string_view value) {
    Set(*store, Name(name), QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  };
  services.regClose = [store] { Flush(*store); };
  services.regDeleteKey = [store] {
    Store& s = *store;
    Load(s);
    if (!s.exists) return false;
    const int refused = s.refused;
    s.user.clear();
    s.pending.clear();
    s.exists = s.created = false;
    // A file that may not be written stays as it is; the key is gone for the session.
    if (refused != 0) return true;
    const QString path = UserFile(s);
    return QFile::remove(path) || (!QFileInfo(path).isSymLink() && !QFileInfo::exists(path));
  };
}

}  // namespace brivo
