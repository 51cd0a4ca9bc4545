// SPDX-License-Identifier: MIT
// The backups of a log: the versions its saves replaced, a few per log, in the state
// folder (core/file/localdirs.h), not beside the log where a sync tool would carry them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/result.h"

namespace brivo {

struct Session;

inline constexpr std::size_t kBackupsKept = 5;

// The folder of the backups of the log at target (its path with links resolved), created
// when missing; empty with error set when it cannot be made.
std::string BackupFolderOf(const std::string& target, int& error);

// A fresh name in folder for a backup made now: the time (UTC) sorts them.
std::string NewBackupPath(const std::string& folder);

// Removes all but the newest kBackupsKept backups in folder.
void PruneBackups(const std::string& folder);

struct Backup {
  std::string path;
  std::string when;  // "2027-01-02 10:15:00" (UTC), from its name
  std::uint64_t size = 0;
};
// The backups of the log at path, newest first.
std::vector<Backup> ListBackups(const std::string& path);

// Keeps the file at path as it is now as a new backup in the state folder
// (core/log/backups.h), atomically: a second name of the same file where the system
// allows it, else a copy made with the file's owner (where the process may give it) and
// mode from the start; fails when that cannot be done. The oldest backups beyond a few go.
Result KeepBackup(const std::string& path);

// Called before a backup is made as a second name, so tests can make that fail with an
// error number (as on a file system without hard links); 0 to try. Empty in the program.
inline std::function<int()> backupLinkFault;

// Makes backup n (1 = the newest of ListBackups) the log of s, byte for byte, as a change:
// under the writers' lock, the version it replaces kept as a backup first; s then holds it.
Result RestoreBackup(Session& s, std::size_t n);

}  // namespace brivo
