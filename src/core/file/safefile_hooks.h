// SPDX-License-Identifier: MIT
// The fault and trace hooks of the file replacement (core/safefile.h), for tests only.
// Process-wide variables on purpose: they are test hooks, empty in the program.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>

namespace brivo {

// The steps of one replacement in the order they happen, as the fault hook sees them
// (Windows closes the file before the rename: ReplaceFileW cannot take an open one).
// Permissions gives the temporary file the old file's owner, attributes, ACL and mode;
// Attributes, inside it, is the copy of one extended attribute or of the ACL, reached only
// where the new file's differs from the old file's (POSIX only). SwapBack, after Rename,
// puts another program's version that the rename found back in the log's place (POSIX
// only, reached only then).
enum class SafeFileStep { Create, Write, Permissions, Attributes, Sync, Rename, SwapBack, Close, SyncFolder };

struct SafeFileFault {
  int error = 0;  // non-zero: the step fails with this error number
  std::size_t writeLimit = std::numeric_limits<std::size_t>::max();  // Write: bytes one call may take
};

// Called before every step of every replacement, so tests can make a step fail or a write
// come up short. Empty in the program.
inline std::function<SafeFileFault(SafeFileStep)> safeFileFault;

// One file call of a replacement that the system carried out.
struct SafeFileCall {
  SafeFileStep step;
  std::string_view path;   // the temporary file; Rename, and Close on POSIX: the target;
                           // SyncFolder: the folder
  std::string_view bytes;  // Write: what the call wrote; Rename: the temporary file's name;
                           // Attributes: the attribute's name
};

// Called after every successful file call of every replacement, in order, so tests can
// replay a save against a model of what survives a power loss. Empty in the program.
inline std::function<void(const SafeFileCall&)> safeFileTrace;

}  // namespace brivo
