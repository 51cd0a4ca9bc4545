// SPDX-License-Identifier: MIT
// Private to the file layer: the user's base folders, per platform (localdirs_posix.cpp,
// localdirs_windows.cpp).
#pragma once

#include <filesystem>

#include "core/file/localdirs.h"

namespace brivo::localdirs_internal {

// Brivo's own folder of kind which (it need not exist yet); empty when the environment
// names none.
std::filesystem::path BaseFolder(LocalFolder which);

}  // namespace brivo::localdirs_internal
