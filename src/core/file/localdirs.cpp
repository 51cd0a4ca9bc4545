// SPDX-License-Identifier: MIT
#include "core/file/localdirs.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/file/localdirs_platform.h"
#include "core/file/safefile_platform.h"

namespace brivo {

namespace fs = std::filesystem;
using safefile_internal::PathOf;
using safefile_internal::Utf8;

std::string BrivoFolder(LocalFolder which, const std::string& sub, int& error) {
  error = 0;
  const fs::path base = localdirs_internal::BaseFolder(which);
  if (base.empty()) {
    error = ENOENT;
    return {};
  }
  std::error_code ec;
  // create_directories is true only when it made the folder, so one that already exists keeps its
  // permissions.
  if (fs::create_directories(base, ec))
    fs::permissions(base, fs::perms::owner_all, fs::perm_options::replace, ec);
  fs::path folder = base;
  if (!sub.empty()) {
    folder /= PathOf(sub);
    fs::create_directories(folder, ec);
  }
  // Earlier errors are not acted on; what counts is whether a folder stands there now. A plain
  // file in its place gives ENOTDIR.
  if (!fs::is_directory(folder, ec)) {
    error = ec ? ec.value() : ENOTDIR;
    return {};
  }
  return Utf8(folder);
}

std::string LogKey(const std::string& target) {
  // The real path: a relative name, or one through a linked folder, is the same log.
  std::error_code ec;
  fs::path real = fs::weakly_canonical(PathOf(target), ec);
  if (ec) real = fs::absolute(PathOf(target), ec).lexically_normal();
  const std::string path = Utf8(real);
  // Processes sharing a log must arrive at the same key, or they would lock different files; so
  // these constants and the path's form must not change. The unsigned cast keeps bytes above 127
  // the same whether char is signed or not.
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (const char c : path) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  std::string name = Utf8(PathOf(target).filename());
  // Short enough for any file system's name limit, cut between two characters.
  std::size_t n = std::min<std::size_t>(name.size(), 100);
  if (n < name.size())
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  name.resize(n);
  static const char kHex[] = "0123456789abcdef";
  std::string hex(16, '0');
  // Fills from the right, lowest four bits first: a hash of 0x2f ends in "2f" after fourteen
  // zeros.
  for (int i = 15; i >= 0; --i, h >>= 4) hex[static_cast<std::size_t>(i)] = kHex[h & 15];
  return name + "-" + hex;
}

std::string LockPathOf(const std::string& target, int& error) {
  const std::string folder = BrivoFolder(LocalFolder::Runtime, {}, error);
  if (folder.empty()) return {};
  return Utf8(PathOf(folder) / PathOf(LogKey(target) + ".lock"));
}

}  // namespace brivo
