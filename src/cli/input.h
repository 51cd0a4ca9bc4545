// SPDX-License-Identifier: MIT
// A command's input read whole: a regular file mapped into memory (no copy, no fresh pages
// for a large import), a pipe or stdin ("-") read into memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brivo::cli {

// Reads the whole of path ("-": stdin) into bytes; false with why.
bool ReadInput(const std::string& path, std::string& bytes, std::string& why);

class InputBytes {
 public:
  InputBytes() = default;
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  ~InputBytes();

  // False, with why, when path is a folder or cannot be opened or read.
  bool Read(const std::string& path, std::string& why);
  std::string_view view() const {
    return mapped_ ? std::string_view(mapped_, size_) : std::string_view(read_);
  }

 private:
  // The platform half: maps a regular file that is not empty; false when it cannot, and
  // the file is read instead.
  bool Map(const std::string& path);
  void Unmap();

  std::string read_;
  const char* mapped_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace brivo::cli
