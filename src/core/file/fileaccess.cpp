// The platform-free part of the file layer; the file calls are in fileaccess_posix.cpp or
// fileaccess_windows.cpp, chosen by CMake.
#include "core/file/fileaccess.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/file/fileaccess_platform.h"

namespace brivo {

namespace fileaccess_internal {

namespace {

constexpr std::size_t kSampleBytes = std::size_t{64} << 10;
constexpr std::size_t kWholeBytes = std::size_t{1} << 20;  // read whole in well under a millisecond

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

std::string LockName(const std::string& name) {
  if (name.size() + 6 <= 255) return "." + name + ".lock";
  std::size_t n = 200;
  while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  static const char kHex[] = "0123456789abcdef";
  std::uint64_t h = Mix(0xCBF29CE484222325ull, name.data(), name.size());
  std::string hex(16, '0');
  for (char& c : hex) {
    c = kHex[h & 15];
    h >>= 4;
  }
  return "." + name.substr(0, n) + "." + hex + ".lock";
}

std::uint64_t SampleOf(std::uint64_t size,
                       const std::function<bool(char* into, std::size_t n, std::uint64_t at)>& readAt) {
  std::uint64_t h = 0xCBF29CE484222325ull ^ size;
  if (size <= kWholeBytes) {
    std::vector<char> whole(static_cast<std::size_t>(size));
    return readAt(whole.data(), whole.size(), 0) ? Mix(h, whole.data(), whole.size()) : 0;
  }
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kSampleBytes)));
  if (!readAt(buffer.data(), buffer.size(), 0)) return 0;
  h = Mix(h, buffer.data(), buffer.size());
  if (size > kSampleBytes) {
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

void LogInput::Reset() {
  if (file) std::fclose(file);
  file = nullptr;
  error = 0;
  identity = {};
  outcome = Outcome::Failed;
}

LogLock::~LogLock() { UnlockLog(*this); }

}  // namespace brivo
