// SPDX-License-Identifier: MIT
#include <cstdlib>

#include "core/file/localdirs_platform.h"

namespace brivo::localdirs_internal {

namespace fs = std::filesystem;

// An unset or empty variable gives an empty path, so no folder is ever made relative to the
// current directory.
fs::path BaseFolder(LocalFolder which) {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (!local || !*local) return {};
  return fs::path(local) / L"Brivo" / (which == LocalFolder::Runtime ? L"run" : L"state");
}

}  // namespace brivo::localdirs_internal
