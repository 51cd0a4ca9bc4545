// SPDX-License-Identifier: MIT
// The platform-free part of the file replacement: temporary names, the hooks, links.
// The file calls are in safefile_posix.cpp or safefile_windows.cpp, chosen by CMake.
#include "core/file/safefile.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>

#include "core/file/safefile_hooks.h"
#include "core/file/safefile_platform.h"

namespace brivo {

namespace fs = std::filesystem;

namespace safefile_internal {

SafeFileFault FaultAt(SafeFileStep step) { return safeFileFault ? safeFileFault(step) : SafeFileFault{}; }

void Trace(SafeFileStep step, const std::string& path, std::string_view bytes) {
  if (safeFileTrace) safeFileTrace(SafeFileCall{step, path, bytes});
}

bool Fail(SafeFile& f, int error) {
  if (f.error == 0) f.error = error;
  return false;
}

// At most 200 bytes of the name, cut between two characters: Windows takes a file name only
// as well-formed UTF-16.
std::string TempPrefix(const fs::path& target) {
  const std::string name = target.filename().string();
  std::size_t n = std::min<std::size_t>(name.size(), 200);
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  return "." + name.substr(0, n) + ".";
}

// A hidden name beside the target, short enough for any file system's name limit.
std::string TempName(const fs::path& target) {
  // Seeded afresh at each save: no generator is shared between saves or threads.
  std::mt19937_64 random(
      std::random_device{}() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char kHex[] = "0123456789abcdef";
  std::string suffix(12, '0');
  std::uint64_t bits = random();
  for (char& c : suffix) {
    c = kHex[bits & 15];
    bits >>= 4;
  }
  return Utf8(target.parent_path() / (TempPrefix(target) + suffix + ".tmp"));
}

// True iff name is one that TempName gives for a target whose names start with prefix.
bool IsTempName(const std::string& name, const std::string& prefix) {
  constexpr std::size_t kSuffix = 12 + 4;
  if (name.size() != prefix.size() + kSuffix || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - 4, 4, ".tmp") != 0)
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end() - 4,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Follows symbolic links to the file they finally name (which need not exist yet). The
// links are read here rather than followed by the system, so the system's rule for links in
// shared folders is checked here too: otherwise another user's link in /tmp could point a
// save at any file of ours.
// 0, or the error of a link among the folders of p that may not be followed (the same rule,
// whatever the system's own setting).
int FolderLinkRefused(const fs::path& p) {
  fs::path prefix;
  const fs::path folder = p.parent_path();
  for (const fs::path& part : folder) {
    prefix /= part;
    if (prefix == prefix.root_path() || part == "." || part == "..") continue;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(prefix, ec))) continue;
    if (const int refused = LinkRefused(prefix)) return refused;
  }
  return 0;
}

bool ResolveLinks(SafeFile& f, const std::string& path) {
  fs::path p = PathOf(path);
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (const int refused = FolderLinkRefused(p)) return Fail(f, refused);
    const fs::file_status st = fs::symlink_status(p, ec);
    if (!fs::is_symlink(st)) {
      f.target = Utf8(p);
      return true;
    }
    if (const int refused = LinkRefused(p)) return Fail(f, refused);
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return Fail(f, ec.value());
    // Through the program's form again: a long path's ".." is taken back only there.
    p = PathOf(Utf8(next.is_absolute() ? next : p.parent_path() / next));
  }
  return Fail(f, TooManyLinks());
}

}  // namespace safefile_internal

bool ResolveLogPath(const std::string& path, std::string& target, int& error) {
  SafeFile f;
  if (!safefile_internal::ResolveLinks(f, path)) {
    error = f.error;
    return false;
  }
  target = f.target;
  return true;
}

std::string TempNameBeside(const std::string& target) {
  return safefile_internal::TempName(safefile_internal::PathOf(target));
}

SafeFile::~SafeFile() { DiscardSafeFile(*this); }

}  // namespace brivo
