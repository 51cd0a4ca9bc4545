// SPDX-License-Identifier: MIT
// Private to the file layer: what the replacement's platform-free part (safefile.cpp) and its
// platform half (safefile_posix.cpp or safefile_windows.cpp) give each other, and the
// paths of the rest of the layer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/file/safefile.h"
#include "core/file/safefile_hooks.h"

namespace brivo::safefile_internal {

// Platform-free, in safefile.cpp.
SafeFileFault FaultAt(SafeFileStep step);
void Trace(SafeFileStep step, const std::string& path, std::string_view bytes = {});
bool Fail(SafeFile& f, int error);  // keeps the first error; always false
std::string TempPrefix(const std::filesystem::path& target);
std::string TempName(const std::filesystem::path& target);
bool IsTempName(const std::string& name, const std::string& prefix);
bool ResolveLinks(SafeFile& f, const std::string& path);

// Per platform. Paths are UTF-8 on Windows and bytes as they come elsewhere. PathOf gives
// the form the system's calls take (on Windows a long path as \\?\C:\...), Utf8 the
// program's form back.
std::filesystem::path PathOf(const std::string& path);
std::string Utf8(const std::filesystem::path& p);
int TooManyLinks();  // the error of a chain of symbolic links that never ends
// 0 when the symbolic link at link may be followed, else the error: a link in a sticky folder
// writable by all is followed only when it belongs to the effective user or the folder's owner.
int LinkRefused(const std::filesystem::path& link);

}  // namespace brivo::safefile_internal
