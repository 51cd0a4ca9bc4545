// SPDX-License-Identifier: MIT
// What brivo-cli takes from the desktop the window runs on: the window's settings store,
// read only, and the user's Documents folder.
#pragma once

#include <string>
#include <vector>

#include "core/base/platform.h"

namespace brivo::cli {

// Sets platform's reg* hooks to read the window's settings as the window reads them and
// never write: a create, set or delete does nothing and fails.
void InstallSettingsReader(Platform& platform);

// The user's Documents folder as the window finds it (Qt's standard Documents location);
// may be empty.
std::string DocumentsFolder();

// The program's arguments as UTF-8: on Windows from the wide command line (argv holds them
// in the ANSI code page, which cannot spell every file name), elsewhere as they came.
std::vector<std::string> Arguments(int argc, char** argv);

#ifndef _WIN32
// The files of the window's settings key, in the order a value is looked for: the user's
// own (whose presence is the key's), the user's organisation file, then the system ones.
std::vector<std::string> SettingsFiles();
#endif

}  // namespace brivo::cli
