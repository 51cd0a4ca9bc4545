// SPDX-License-Identifier: MIT
// The settings key on QSettings("ovanta", "Brivo"): on Windows the registry key
// HKEY_CURRENT_USER\Software\ovanta\Brivo, elsewhere ~/.config/ovanta/Brivo.conf. QtCore only.
#pragma once

#include <QString>

namespace brivo {

// Installs the reg* hooks of `services`. Numbers and strings read back with their own
// type; a value that is neither a number nor a string as written reads as absent.
void InstallRegistryHooks();

// The file (or registry path) the settings live in.
QString RegistryLocation();

// Moves the user-scope settings folder (the one that holds ovanta/Brivo.conf); for tests.
void SetRegistryFolder(const QString& folder);

}  // namespace brivo
