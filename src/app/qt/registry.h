// SPDX-License-Identifier: MIT
// The settings key: on Windows the registry key HKEY_CURRENT_USER\Software\ovanta\Brivo
// (Qt's settings store), elsewhere the file ~/.config/ovanta/Brivo.conf with the fallback
// files Qt's settings store reads behind it. QtCore only.
#pragma once

#include <QString>

#include <functional>

#include "app/qt/services.h"

namespace brivo {

// Installs the reg* hooks of `services`. Numbers and strings read back with their own
// type; a value that is neither a number nor a string as written reads as absent.
void InstallRegistryHooks(Services& services);

// The file (or registry path) the settings live in.
QString RegistryLocation(Services& services);

// Moves the user-scope settings folder (the one that holds ovanta/Brivo.conf) and forgets
// the key's state in memory; for tests.
void SetRegistryFolder(Services& services, const QString& folder);

// While held (the window's start, up to its first paint), the key's changes wait in
// memory; the last release writes them, once.
void HoldRegistryWrites(Services& services);
void ReleaseRegistryWrites(Services& services);

// Called, once a session, with why the settings cannot be saved (the file is a device, a
// pipe, a folder, a link onto another user's file, or a write failed); a notice given
// before is passed on at once.
void OnRegistryNotice(Services& services, std::function<void(const QString&)> tell);

// Qt's Documents location, without reading a user-dirs.dirs that is no regular file (Qt
// would wait on a pipe there): then ~/Documents, as Qt takes it when the file names none.
QString DocumentsLocation();

}  // namespace brivo
