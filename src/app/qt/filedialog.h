// SPDX-License-Identifier: MIT
// The Qt stand-ins for the platform's file dialogs and for loading an outside library.
#pragma once

#include <QStringList>

#include "app/qt/services.h"

namespace brivo {

// The id the file prompts pass to the dialog runner; they have no template of their own.
inline constexpr int kFileDialogId = 0;

// Qt's "description (patterns)" filter strings for a platform filter list, in its order.
QStringList QtFilterStrings(const char16_t* filters);

// A modal QFileDialog (through RunDialog) with the record's filters and initial path.
// Returns true iff the user accepted a path that fits record.lpstrFile; it is left there,
// NUL-terminated, and nFilterIndex names the filter chosen (1 the first). Saving, it asks
// before it accepts a file that is there, and a name without an extension gets the chosen
// filter's (DefaultExtension).
bool QtFileDialog(FileNameRecord& record, bool save);

// Installs fileDialog, loadLibrary/librarySymbol/freeLibrary (QLibrary, by absolute path
// to an existing file only) and programFolder (the executable's folder).
void InstallFileDialogHooks(Services& services);

}  // namespace brivo
