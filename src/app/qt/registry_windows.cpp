// SPDX-License-Identifier: MIT
// The settings key on Windows: the registry key HKEY_CURRENT_USER\Software\ovanta\Brivo,
// through Qt's settings store.
#include "app/qt/registry.h"

#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <memory>

#include "app/qt/services.h"

namespace brivo {
namespace {

// The registry key itself, through Qt's settings store.
std::unique_ptr<QSettings> OpenSettings() {
  // The user's key is tried first; Qt's fallbacks stay on, so a name missing there is looked up in
  // the organisation's and the system-wide keys.
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "ovanta", "Brivo");
}

// The key held open between regOpen/regCreate and regClose.
std::unique_ptr<QSettings>& OpenKey() {
  // One static pointer serves the whole process, so two Services records share the same open key.
  static std::unique_ptr<QSettings> key;
  return key;
}

// Opens the key on demand, so a query or set made without regOpen works too; the key then stays
// open until something resets it.
QSettings& Key() {
  auto& k = OpenKey();
  if (!k) k = OpenSettings();
  return *k;
}

// Asks the parent key for its subkeys, so values found only in the fallbacks do not count as the
// key existing.
bool KeyExists() {
  QSettings parent("HKEY_CURRENT_USER\\Software\\ovanta", QSettings::NativeFormat);
  return parent.childGroups().contains("Brivo");
}

}  // namespace

QString RegistryLocation(Services&) { return OpenSettings()->fileName(); }

void SetRegistryFolder(Services&, const QString& folder) {
  OpenKey().reset();
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

// Nothing waits in memory of ours here: sets go straight to QSettings, and regClose syncs them.
void HoldRegistryWrites(Services&) {}
void ReleaseRegistryWrites(Services&) {}
void OnRegistryNotice(Services&, std::function<void(const QString&)>) {}
QString DocumentsLocation() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

void InstallRegistryHooks(Services& services) {
  services.regOpen = [] {
    // Dropping the old object first makes QSettings write out what it still holds, before the key
    // is looked for.
    OpenKey().reset();
    if (!KeyExists()) return false;
    Key();
    return true;
  };
  services.regCreate = [] {
    OpenKey().reset();
    Key();
    return true;
  };
  services.regQuery = [](std::string_view name) {
    RegValue r;
    const QVariant v = Key().value(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    const QMetaType t = v.metaType();
    // Both signed and unsigned numbers count: an int of -1 comes back as 4294967295. A missing
    // name gives an invalid QVariant, matches neither branch and leaves r at its defaults.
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
    // Closed before the removal, so that no open object writes its values back afterwards.
    OpenKey().reset();
    if (!KeyExists()) return false;
    QSettings parent("HKEY_CURRENT_USER\\Software\\ovanta", QSettings::NativeFormat);
    // Removing the group takes all its values and subkeys; sync must come before status for a
    // failure to show.
    parent.remove("Brivo");
    parent.sync();
    return parent.status() == QSettings::NoError;
  };
}

}  // namespace brivo
