// SPDX-License-Identifier: MIT
// The Open and Save As commands' steps on the session; the window asks for the file name
// and the confirmation in between.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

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

// The log a start reads: the first of the names given for this start (brivo-cli: --file,
// then BRIVO_FILE; the window: the file on its command line), else the settings' log.
struct StartLog {
  std::string path;
  bool named = false;      // one of the names given, not the settings' log
  bool isDefault = false;  // the settings' log is the default one (a new user's)
};
StartLog ChooseStartLog(std::initializer_list<std::optional<std::string_view>> names,
                        const std::string& settingsLog, const std::string& defaultLog);

// How the window and brivo-cli differ when the log of their start cannot be read.
struct StartRules {
  bool namedFallsBack = false;      // a named log that fails gives way to the settings' log
  bool missingStartsEmpty = false;  // a missing log starts empty; its first save makes the file
  bool tellStartedEmpty = false;    // ... and says so, unless it is the default log
  bool keepUnread = false;          // a log that cannot be read is kept, empty and never written
};

enum class StartAction {
  Use,         // the log was read
  FallBack,    // read the settings' log instead
  StartEmpty,  // StartNewFile: the log does not exist yet
  KeepUnread,  // KeepUnreadFile: what the file holds was not read, so it is never written
  Stop,        // the start cannot go on (brivo-cli's command fails)
};

struct StartOutcome {
  StartAction action = StartAction::Use;
  Result tell;  // what to tell; success when nothing (the load's notices are the caller's)
};

// What a start does after reading its log with the result loaded.
StartOutcome AfterStartRead(const Result& loaded, const StartLog& log, const StartRules& rules);

}  // namespace brivo
