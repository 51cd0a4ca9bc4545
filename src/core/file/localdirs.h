// SPDX-License-Identifier: MIT
// Where Brivo keeps its own files about a log: in the user's local folders, never beside
// the log, whose folder a sync tool may carry to other machines.
#pragma once

#include <string>

namespace brivo {

enum class LocalFolder {
  Runtime,  // locks: $XDG_RUNTIME_DIR/brivo, else the cache folder's (Windows: %LOCALAPPDATA%\Brivo\run)
  State,    // backups, merge bases: $XDG_STATE_HOME/brivo, else ~/.local/state/brivo (Windows:
            // %LOCALAPPDATA%\Brivo\state)
};

// The folder `which`, with `sub` inside it when not empty, created (private to the user)
// when missing. Empty, with error set, when it cannot be made.
std::string BrivoFolder(LocalFolder which, const std::string& sub, int& error);

// A file name for what Brivo keeps about the log at target (its path with links resolved):
// the log's file name and a hash of its real path (absolute, every link resolved), so two
// logs of one name stay apart and one log reached by two paths is one.
std::string LogKey(const std::string& target);

// The writers' lock file of the log at target; empty, with error set, when the runtime
// folder cannot be made.
std::string LockPathOf(const std::string& target, int& error);

}  // namespace brivo
