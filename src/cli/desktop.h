// What brivo-cli takes from the desktop the window runs on: the window's settings store,
// read only, and the user's Documents folder.
#pragma once

#include <string>

namespace brivo::cli {

// Installs reg* hooks of `services` that read the window's settings as the window reads
// them and never write: a create, set or delete does nothing and fails.
void InstallSettingsReader();

// The user's Documents folder as the window finds it (QStandardPaths::DocumentsLocation);
// may be empty.
std::string DocumentsFolder();

}  // namespace brivo::cli
