// The fault and trace hooks of the file replacement (core/safefile.h), for tests only.
// Process-wide variables on purpose: they are test hooks, empty in the program.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>

namespace brivo {

// The steps of one replacement, as the fault hook sees them.
enum class SafeFileStep { Create, Write, Sync, Permissions, Close, Rename, SyncFolder };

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
  std::string_view path;   // the temporary file; Rename: the target; SyncFolder: the folder
  std::string_view bytes;  // Write: what the call wrote; Rename: the temporary file's name
};

// Called after every successful file call of every replacement, in order, so tests can
// replay a save against a model of what survives a power loss. Empty in the program.
inline std::function<void(const SafeFileCall&)> safeFileTrace;

}  // namespace brivo
