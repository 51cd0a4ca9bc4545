// SPDX-License-Identifier: MIT
#include "cli/input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace brivo::cli {

// Gets a command's whole input, mapped where that works and otherwise read in blocks into a
// string. Read tries Map first and leaves the wording of failures to ReadInput, which appends to
// bytes and does not clear them.
bool ReadInput(const std::string& path, std::string& bytes, std::string& why) {
  std::FILE* in = stdin;
  if (path != "-") {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
      why = "'" + path + "' is a folder";
      return false;
    }
    in = std::fopen(path.c_str(), "rb");
    if (!in) {
      why = "can't open '" + path + "': " + std::strerror(errno);
      return false;
    }
    // Room for the whole file at once: a string that doubles would hold it twice.
    if (std::filesystem::is_regular_file(path, ec)) bytes.reserve(std::filesystem::file_size(path, ec) + 1);
  }
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(in) != 0;
  // Kept before fclose, which may change errno.
  const int error = errno;
  if (in != stdin) std::fclose(in);
  if (failed) {
    why = "can't read '" + path + "': " + std::strerror(error);
    return false;
  }
  return true;
}

InputBytes::~InputBytes() { Unmap(); }

bool InputBytes::Read(const std::string& path, std::string& why) {
  // The old mapping goes first: view() prefers a mapping to read_, so a leftover one would hide
  // the new bytes.
  Unmap();
  read_.clear();
  // Map gives no reason when it returns false; ReadInput then reads the path or sets why.
  if (path != "-" && Map(path)) return true;
  return ReadInput(path, read_, why);
}

}  // namespace brivo::cli
