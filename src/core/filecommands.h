// SPDX-License-Identifier: MIT
// The Open and Save As commands' steps on the session; the window asks for the file name
// and the confirmation in between.
#pragma once

#include <string>

#include "core/base/result.h"

namespace brivo {

struct Session;

// Open: loads the chosen file. On success CurrentFile names it; on failure (CantOpen)
// nothing changes.
Result OpenCommand(Session& s, const std::string& path);

// Save As: writes the rows on show to path, under its writers' lock, an existing file kept
// as a backup first. Fails with FileSaveError when there is nothing to write, or in the
// Next view, without touching the file; after a file error (or another writer holding the
// lock: Busy) with that problem and then FileSaveError.
Result SaveAsCommand(Session& s, const std::string& path);

// A log just read, as every later refresh leaves it: sorted by date, each entry's
// tagInterval measured in that order (the reader measures in file order), so that a
// restart never changes a shown Ival.
void ArrangeLoadedLog(Session& s);

// After OpenCommand succeeded: stores "OpenFile", refreshes Today and arranges the log.
void FinishFileSwitch(Session& s);

// After SaveAsCommand succeeded and the user agreed to load the saved file: CurrentFile
// becomes path, the file is read back and the switch finished. Fails (CantOpen) iff it
// cannot be read back; then the log in memory stays and nothing is stored.
Result SwitchToSavedFile(Session& s, const std::string& path);

}  // namespace brivo
