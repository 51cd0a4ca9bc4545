// SPDX-License-Identifier: MIT
// The platform-free part of the file layer; the file calls are in fileaccess_posix.cpp or
// fileaccess_windows.cpp, chosen by CMake.
#include "core/file/fileaccess.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/file/fileaccess_platform.h"

namespace brivo {

namespace fileaccess_internal {

namespace {

constexpr std::size_t kSampleBytes = std::size_t{64} << 10;
constexpr std::size_t kWholeBytes = std::size_t{1} << 20;  // read whole in well under a millisecond

// Takes eight bytes at a time, then the last one to seven singly, so 20 bytes are two words and
// four bytes. memcpy allows p to be unaligned. The shift carries high bits down, since
// multiplication only moves changes upward.
std::uint64_t Mix(std::uint64_t h, const char* p, std::size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
  }
  for (; n > 0; --n, ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
  return h;
}

}  // namespace

std::uint64_t SampleOf(std::uint64_t size,
                       const std::function<bool(char* into, std::size_t n, std::uint64_t at)>& readAt) {
  // Starting from the size keeps files of different lengths apart even when their sampled bytes
  // agree.
  std::uint64_t h = 0xCBF29CE484222325ull ^ size;
  if (size <= kWholeBytes) {
    std::vector<char> whole(static_cast<std::size_t>(size));
    return readAt(whole.data(), whole.size(), 0) ? Mix(h, whole.data(), whole.size()) : 0;
  }
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kSampleBytes)));
  if (!readAt(buffer.data(), buffer.size(), 0)) return 0;
  h = Mix(h, buffer.data(), buffer.size());
  if (size > kSampleBytes) {
    // For a file of 2 MiB the tail starts at 2031616. The bytes between the two samples are not
    // hashed, so an edit there must show in the other FileIdentity fields.
    const std::uint64_t tail = std::max<std::uint64_t>(kSampleBytes, size - kSampleBytes);
    buffer.resize(static_cast<std::size_t>(size - tail));
    if (!readAt(buffer.data(), buffer.size(), tail)) return 0;
    h = Mix(h, buffer.data(), buffer.size());
  }
  return h;
}

}  // namespace fileaccess_internal

LogInput::~LogInput() {
  if (file) std::fclose(file);
}

// Clearing file after the close keeps the destructor from closing it twice.
void LogInput::Reset() {
  if (file) std::fclose(file);
  file = nullptr;
  error = 0;
  identity = {};
  outcome = Outcome::Failed;
}

int ReadRegularFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  LogInput in;
  OpenLogInput(in, path);
  switch (in.outcome) {
    case LogInput::Outcome::Opened: break;
    case LogInput::Outcome::Missing: return ENOENT;
    case LogInput::Outcome::NotRegular: return EINVAL;
    // An unknown error becomes EIO, because 0 would tell the caller that the read succeeded.
    case LogInput::Outcome::Failed: return in.error != 0 ? in.error : EIO;
  }
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, in.file)) > 0) bytes.append(buffer, n);
  // fread returns 0 both at the end and on an error, so only ferror tells them apart; a partial
  // read is then discarded.
  if (std::ferror(in.file)) {
    const int e = errno != 0 ? errno : EIO;
    bytes.clear();
    return e;
  }
  return 0;
}

// A lock that was never taken or is already released may be destroyed too, as UnlockLog closes
// only a held descriptor on POSIX.
LogLock::~LogLock() { UnlockLog(*this); }

}  // namespace brivo
