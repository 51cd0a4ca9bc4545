// SPDX-License-Identifier: MIT
#include "core/base/textcase.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/base/text.h"
#include "core/base/unicode.h"

namespace brivo {
namespace {

constexpr std::array<unsigned char, 128> MakeAsciiLower() {
  std::array<unsigned char, 128> t{};
  for (int i = 0; i < 128; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return t;
}
constexpr std::array<unsigned char, 128> kAsciiLower = MakeAsciiLower();

// Every code point of two bytes up to the end of Armenian, looked up directly: the small
// forms of the common scripts without a call into the character data each.
constexpr char32_t kTableEnd = 0x0590;
using LowerTable = std::array<char16_t, kTableEnd>;

const LowerTable& TwoByteLowerTable() {
  static const LowerTable table = [] {
    LowerTable t{};
    for (char32_t c = 0; c < kTableEnd; ++c) {
      const char32_t lower = LowerCodePoint(c);
      t[c] = static_cast<char16_t>(lower <= 0xFFFF ? lower : c);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::size_t LowerCaseUtf8Into(std::string_view text, std::string& buffer) {
  // A small letter never takes more than one byte in two over its capital (Ⱥ to ⱥ).
  const std::size_t n = text.size();
  const std::size_t room = n + n / 2 + 8;
  if (buffer.size() < room) buffer.resize(room);
  char* const start = buffer.data();
  char* dst = start;
  const auto* src = reinterpret_cast<const unsigned char*>(text.data());
  const LowerTable& lowerTable = TwoByteLowerTable();
  std::size_t i = 0;
  while (i < n) {
    // Eight ASCII bytes at a time: add 0x20 to the bytes from 'A' to 'Z'.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, src + i, 8);
      if (word & 0x8080808080808080ull) break;
      const std::uint64_t aboveAt = word + 0x3f3f3f3f3f3f3f3full;  // high bit iff byte >= 'A'
      const std::uint64_t aboveZ = word + 0x2525252525252525ull;   // high bit iff byte > 'Z'
      const std::uint64_t upper = aboveAt & ~aboveZ & 0x8080808080808080ull;
      word |= upper >> 2;
      std::memcpy(dst, &word, 8);
      dst += 8;
      i += 8;
    }
    if (i >= n) break;
    const unsigned char b = src[i];
    if (b < 0x80) {
      *dst++ = static_cast<char>(kAsciiLower[b]);
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xD5 && i + 1 < n && (src[i + 1] & 0xC0) == 0x80) {
      // Two bytes below the end of the table: Latin, Greek, Cyrillic, Armenian.
      const char32_t lower = lowerTable[(char32_t(b & 0x1F) << 6) | (src[i + 1] & 0x3F)];
      if (lower < 0x80) {
        *dst++ = static_cast<char>(lower);
      } else if (lower < 0x800) {
        *dst++ = static_cast<char>(0xC0 | (lower >> 6));
        *dst++ = static_cast<char>(0x80 | (lower & 0x3F));
      } else {
        dst += EncodeUtf8(lower, dst);
      }
      i += 2;
      continue;
    }
    const Utf8Unit u = DecodeUtf8(std::string_view(text.data() + i, n - i));
    if (u.valid) {
      dst += EncodeUtf8(LowerCodePoint(u.code), dst);  // a well-formed unit is the shortest form again
    } else {
      std::memcpy(dst, src + i, u.length);  // an ill-formed unit is kept as it is
      dst += u.length;
    }
    i += u.length;
  }
  return static_cast<std::size_t>(dst - start);
}

void LowerCaseUtf8(std::string_view text, std::string& out) {
  const std::size_t length = LowerCaseUtf8Into(text, out);
  out.resize(length);
}

std::string LowerCaseUtf8(std::string_view text) {
  std::string out;
  LowerCaseUtf8(text, out);
  return out;
}

}  // namespace brivo
