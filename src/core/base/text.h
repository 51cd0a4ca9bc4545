// SPDX-License-Identifier: MIT
// The small text helpers every layer shares: reading and writing UTF-8 (and UTF-16), counting its
// characters, reading a leading number, and cleaning a field of the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivo {

// One unit of UTF-8 text: a lead byte and the continuation bytes (10xxxxxx) its high bits
// announce (110xxxxx one, 1110xxxx two, 11110xxx three). Any other byte (a continuation
// byte, F8 to FF) is a unit alone.
struct Utf8Unit {
  char32_t code = 0;       // what a complete unit's bits spell, ill-formed or not; else its first byte
  std::size_t length = 1;  // its bytes; a truncated unit: the lead and the continuation bytes after it
  bool complete = false;   // a lead byte with every byte it announces
  // The one validity rule: complete, and the shortest form of a code point up to U+10FFFF
  // that is not a surrogate. What an ill-formed unit stands for is the caller's choice.
  bool valid = false;
};

// The unit at the front of text, which must not be empty.
constexpr Utf8Unit DecodeUtf8(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto follows = [&](std::size_t i) { return i < text.size() && (at(i) & 0xC0) == 0x80; };
  const unsigned char lead = at(0);
  Utf8Unit u;
  u.code = lead;
  if (lead < 0x80) {
    u.complete = u.valid = true;
    return u;
  }
  if (lead < 0xC0 || lead >= 0xF8 || !follows(1)) return u;
  if (lead < 0xE0) {
    u.code = (char32_t{lead & 0x1Fu} << 6) | (at(1) & 0x3Fu);
    u.length = 2;
    u.complete = true;
    u.valid = lead >= 0xC2;
    return u;
  }
  if (!follows(2)) {
    u.length = 2;
    return u;
  }
  if (lead < 0xF0) {
    u.code = (char32_t{lead & 0x0Fu} << 12) | (char32_t{at(1) & 0x3Fu} << 6) | (at(2) & 0x3Fu);
    u.length = 3;
    u.complete = true;
    u.valid = u.code >= 0x800 && (u.code < 0xD800 || u.code > 0xDFFF);
    return u;
  }
  if (!follows(3)) {
    u.length = 3;
    return u;
  }
  u.code = (char32_t{lead & 0x07u} << 18) | (char32_t{at(1) & 0x3Fu} << 12) | (char32_t{at(2) & 0x3Fu} << 6) |
           (at(3) & 0x3Fu);
  u.length = 4;
  u.complete = true;
  u.valid = u.code >= 0x10000 && u.code <= 0x10FFFF;
  return u;
}

// Writes code point c (up to U+10FFFF) as UTF-8 to out, which has room for four bytes;
// returns the bytes written.
constexpr std::size_t EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// The one repair of ill-formed UTF-8, the window's toolkit's: the character at the front of
// text (which must not be empty) as DecodeUtf8 reads it, but a unit that is not valid stands
// for U+FFFD and takes its first byte only, so the bytes after it are read again.
constexpr Utf8Unit NextUtf8Char(std::string_view text) {
  Utf8Unit u = DecodeUtf8(text);
  if (!u.valid) {
    u.code = 0xFFFD;
    u.length = 1;
  }
  return u;
}

// True when text is well-formed UTF-8 throughout.
bool IsWellFormedUtf8(std::string_view text);
// text with each byte that starts no well-formed sequence replaced by U+FFFD (NextUtf8Char).
std::string RepairedUtf8(std::string_view text);
// Text as the window's toolkit decodes UTF-8, kept as UTF-8: a leading BOM dropped, then
// RepairedUtf8.
std::string WellFormedUtf8(std::string_view bytes);

// UTF-8 as UTF-16. Each ill-formed unit becomes one U+FFFD, but a byte that never occurs in
// UTF-8 (C0, C1, F5 to FF) becomes one by itself.
std::u16string Utf8ToUtf16(std::string_view utf8);
// UTF-16 as UTF-8, each unpaired surrogate as U+FFFD; *wellFormed, when given, says whether
// there was none.
std::string Utf16ToUtf8(std::u16string_view utf16, bool* wellFormed = nullptr);

// The number of characters (code points) of a UTF-8 text, counted as the bytes that are
// not continuation bytes: a stray lead byte or F8 to FF counts as one, a stray
// continuation byte as none.
int CharCount(std::string_view utf8);
// The first max characters of a UTF-8 text, counted as CharCount counts them; never cut
// inside a sequence.
std::string_view FirstChars(std::string_view utf8, int max);

// What ReadNumber found at the front of a text.
struct NumberRead {
  // Its magnitude stops at 2^31, so that Saturate gives the nearest 32-bit value and a
  // negation of the value can still reach either limit.
  std::int64_t value = 0;
  std::size_t end = 0;  // the bytes read (blanks, sign, digits); 0 when there are no digits
};

// Leading blanks (space, TAB to CR), an optional sign, then the digits up to the first
// other byte, as the C library's atoi reads them; value 0 and end 0 without a digit.
constexpr NumberRead ReadNumber(std::string_view text) {
  const auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (!digit(i)) return {};
  constexpr std::int64_t kCap = std::int64_t{1} << 31;
  std::int64_t v = 0;
  for (; digit(i); ++i)
    if (v < kCap) v = v * 10 + (text[i] - '0');
  if (v > kCap) v = kCap;
  return {negative ? -v : v, i};
}

// The nearest 32-bit value.
constexpr int Saturate(std::int64_t value) {
  return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<int>(value);
}

// The text's leading number (ReadNumber) as the nearest 32-bit value; 0 when there is none.
constexpr int LeadingNumber(std::string_view text) { return Saturate(ReadNumber(text).value); }

// The text as it may be stored in one field of the log: TAB, CR and LF, which would split
// the log's line, become blanks.
std::string FieldText(std::string text);

}  // namespace brivo
