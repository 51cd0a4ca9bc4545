// SPDX-License-Identifier: MIT
#include "app/qt/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>

#include <memory>

#include "core/base/services.h"

namespace brivo {

namespace {

// On the desktop the key is a small text file whose lines keep each value's type the way
// a .reg file does: name=dword:0000000c for numbers, name="text" for strings. A plain INI
// file would read every number back as a string.
QString Escape(const QString& s) {
  QString out;
  out.reserve(s.size() + 2);
  for (QChar c : s) {
    // Line breaks must be escaped because ReadTyped splits the file into lines before it looks at
    // values. The backslash is doubled so that C:\new, stored as C:\\new, does not come back with
    // a line break in it.
    switch (c.unicode()) {
      case '\\': out += QLatin1String("\\\\"); break;
      case '"': out += QLatin1String("\\\""); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\t': out += QLatin1String("\\t"); break;
      default: out += c;
    }
  }
  return out;
}

// Returns false when text is not a complete quoted string.
bool Unescape(QStringView text, QString& out) {
  // A lone quote is both front and back, so only the length test rejects it.
  if (text.size() < 2 || text.front() != u'"' || text.back() != u'"') return false;
  out.clear();
  for (qsizetype i = 1; i + 1 < text.size(); ++i) {
    QChar c = text[i];
    // Escape never leaves a bare quote inside, so this text was not written by it; ReadTyped then
    // keeps the value as Unreadable.
    if (c == u'"') return false;
    if (c != u'\\') {
      out += c;
      continue;
    }
    if (++i >= text.size() - 1) return false;  // a backslash just before the closing quote
    switch (text[i].unicode()) {
      case '\\': out += u'\\'; break;
      case '"': out += u'"'; break;
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      default: return false;
    }
  }
  return true;
}

// Unreadable values stay in the map as a marker so that a rewrite keeps them.
struct Unreadable {
  // Everything after the '=', exactly as read.
  QString text;
};

}  // namespace
}  // namespace brivo

// The macro specializes a Qt template and has to stand at global scope, which is why both
// namespaces are closed before it and reopened after it.
Q_DECLARE_METATYPE(brivo::Unreadable)

namespace brivo {
namespace {

bool ReadTyped(QIODevice& device, QSettings::SettingsMap& map) {
  const QString all = QString::fromUtf8(device.readAll());
  const auto lines = QStringView(all).split(u'\n');
  for (QStringView line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (line.trimmed().isEmpty() || line.startsWith(u';') || line.startsWith(u'#') || line.startsWith(u'['))
      continue;
    const qsizetype eq = line.indexOf(u'=');
    // No '=' gives -1 and an empty name gives 0. Such lines never enter the map, so a rewrite does
    // not carry them over.
    if (eq <= 0) continue;
    const QString name = line.left(eq).toString();
    const QStringView value = line.mid(eq + 1);
    QString text;
    // Six characters of prefix and exactly eight hex digits make 14: dword:0000000c is read as 12,
    // while dword:c falls through and is kept as Unreadable.
    if (value.startsWith(QLatin1String("dword:")) && value.size() == 14) {
      bool ok = false;
      const uint n = value.mid(6).toUInt(&ok, 16);
      if (ok) {
        map.insert(name, QVariant::fromValue<uint>(n));
        continue;
      }
    } else if (Unescape(value, text)) {
      map.insert(name, text);
      continue;
    }
    map.insert(name, QVariant::fromValue(Unreadable{value.toString()}));
  }
  return true;
}

bool WriteTyped(QIODevice& device, const QSettings::SettingsMap& map) {
  QString out;
  for (auto it = map.cbegin(); it != map.cend(); ++it) {
    out += it.key();
    out += u'=';
    const QVariant& v = it.value();
    // The marker is tested first, as its text must go back without quotes or escaping. Only a uint
    // becomes a dword (12 gives dword:0000000c); other types end as quoted strings.
    if (v.metaType() == QMetaType::fromType<Unreadable>())
      out += v.value<Unreadable>().text;
    else if (v.metaType() == QMetaType::fromType<uint>())
      out += QStringLiteral("dword:%1").arg(v.toUInt(), 8, 16, QLatin1Char('0'));
    else
      out += u'"' + Escape(v.toString()) + u'"';
    out += u'\n';
  }
  return device.write(out.toUtf8()) >= 0;
}

QSettings::Format SettingsFormat() {
#ifdef Q_OS_WIN
  return QSettings::NativeFormat;
#else
  // Each registerFormat call makes a new format, so it is registered once; OpenSettings and
  // SetRegistryFolder must use the same one for the folder to take effect.
  static const QSettings::Format format = QSettings::registerFormat("conf", ReadTyped, WriteTyped);
  return format;
#endif
}

std::unique_ptr<QSettings> OpenSettings() {
  return std::make_unique<QSettings>(SettingsFormat(), QSettings::UserScope, "ovanta", "Brivo");
}

// The key held open between regOpen/regCreate and regClose.
std::unique_ptr<QSettings>& OpenKey() {
  static std::unique_ptr<QSettings> key;
  return key;
}

QSettings& Key() {
  auto& k = OpenKey();
  // Opened on demand, so a query or set without regOpen or regCreate works too, and the key then
  // stays open until regClose.
  if (!k) k = OpenSettings();
  return *k;
}

bool KeyExists() {
#ifdef Q_OS_WIN
  // The parent is asked because a QSettings object can be made for a key that is not there.
  QSettings parent("HKEY_CURRENT_USER\\Software\\ovanta", QSettings::NativeFormat);
  return parent.childGroups().contains("Brivo");
#else
  return QFileInfo::exists(OpenSettings()->fileName());
#endif
}

}  // namespace

QString RegistryLocation() { return OpenSettings()->fileName(); }

void SetRegistryFolder(const QString& folder) {
  // setPath does not affect QSettings objects that already exist, so the open key is dropped and
  // the next use opens one in the new folder.
  OpenKey().reset();
  QSettings::setPath(SettingsFormat(), QSettings::UserScope, folder);
}

void InstallRegistryHooks() {
  services.regOpen = [] {
    OpenKey().reset();
    // Opening never creates the key: without one it answers false and nothing is held open.
    if (!KeyExists()) return false;
    Key();
    return true;
  };
  services.regCreate = [] {
    OpenKey().reset();
#ifndef Q_OS_WIN
    // The empty file is made at once, so KeyExists holds before a value is set, and it is limited
    // to its owner before anything is written to it. An existing file keeps its content and
    // permissions.
    const QString path = OpenSettings()->fileName();
    if (!QFileInfo::exists(path)) {
      if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
      QFile f(path);
      if (!f.open(QIODevice::WriteOnly)) return false;
      f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
#endif
    Key();
    return true;
  };
  services.regQuery = [](std::string_view name) {
    RegValue r;
    const QVariant v = Key().value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    const QMetaType t = v.metaType();
    // A number may come back as uint, as ReadTyped stores it, or as int from the native format. A
    // missing or Unreadable value matches neither branch and leaves r as constructed.
    if (t == QMetaType::fromType<uint>() || t == QMetaType::fromType<int>()) {
      r.kind = RegValue::Kind::Number;
      r.number = v.toUInt();
    } else if (t == QMetaType::fromType<QString>()) {
      r.kind = RegValue::Kind::String;
      r.text = v.toString().toStdString();
    }
    return r;
  };
  services.regSetNumber = [](std::string_view name, std::uint32_t value) {
    // The explicit uint matters: WriteTyped would write an int as a quoted string, and it would be
    // read back as text.
    Key().setValue(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                   QVariant::fromValue<uint>(value));
  };
  services.regSetString = [](std::string_view name, std::string_view value) {
    Key().setValue(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())),
                   QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  };
  services.regClose = [] {
    if (auto& k = OpenKey()) k->sync();
    OpenKey().reset();
  };
  services.regDeleteKey = [] {
    // Closed first, since a QSettings object writes its pending changes when destroyed and could
    // bring the key back after the removal.
    OpenKey().reset();
    if (!KeyExists()) return false;
#ifdef Q_OS_WIN
    QSettings parent("HKEY_CURRENT_USER\\Software\\ovanta", QSettings::NativeFormat);
    parent.remove("Brivo");
    parent.sync();
    return parent.status() == QSettings::NoError;
#else
    auto s = OpenSettings();
    s->clear();
    s->sync();
    const QString path = s->fileName();
    // The object is gone before the file is removed, so nothing can write the file again
    // afterwards.
    s.reset();
    return QFile::remove(path);
#endif
  };
}

}  // namespace brivo
