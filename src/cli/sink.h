// SPDX-License-Identifier: MIT
// The output of brivo-cli gathered in one block and written a chunk at a time.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string_view>

namespace brivo::cli {

constexpr std::size_t kChunk = 1 << 20;  // bytes gathered before each fwrite

// The output gathered in one block and written a chunk at a time: a listing of any length
// holds no more than about a chunk of its text.
class Sink {
 public:
  explicit Sink(std::FILE* f) : out_(f), data_(new char[kChunk]), capacity_(kChunk) {}

  void Flush() {
    if (used_ > 0 && std::fwrite(data_.get(), 1, used_, out_) != used_) failed_ = true;
    used_ = 0;
  }
  void Put(std::string_view s) {
    if (s.size() > capacity_ - used_) {
      Flush();
      if (s.size() >= capacity_) {
        if (std::fwrite(s.data(), 1, s.size(), out_) != s.size()) failed_ = true;
        return;
      }
    }
    std::copy(s.begin(), s.end(), data_.get() + used_);
    used_ += s.size();
  }
  void Put(char c) { Put(std::string_view(&c, 1)); }
  // Room for n bytes to be written at the pointer returned, then handed to Commit.
  char* Room(std::size_t n) {
    if (n > capacity_ - used_) {
      Flush();
      if (n > capacity_) {
        data_.reset(new char[n]);
        capacity_ = n;
      }
    }
    return data_.get() + used_;
  }
  void Commit(const char* end) {
    used_ = static_cast<std::size_t>(end - data_.get());
    if (used_ >= kChunk) Flush();
  }
  bool Finish() {
    Flush();
    return std::fflush(out_) == 0 && !failed_;
  }

 private:
  std::FILE* out_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

}  // namespace brivo::cli
