// SPDX-License-Identifier: MIT
#include "core/base/text.h"

#include <limits>

namespace brivo {
namespace {

// Counts, cuts, checks, repairs and converts UTF-8 text. Counting and cutting share one walk that
// looks only for continuation bytes, so they also work on ill-formed text. Checking, repairing and
// converting to UTF-16 decode unit by unit and advance by at least one byte each time, but the
// repair and the conversion step over ill-formed units differently.
struct CharSpan {
  std::size_t count = 0;  // characters passed
  std::size_t end = 0;    // where the next one starts, or the text's size
};

// Walks the characters of text, counting each byte that is not a continuation byte, and
// stops before the one numbered max (from 0).
CharSpan WalkChars(std::string_view text, std::size_t max) {
  CharSpan span;
  for (; span.end < text.size(); ++span.end) {
    // Tested before the limit, so the last counted character keeps its trailing bytes: for "é!"
    // and a max of 1, the walk passes both bytes of "é" and stops at 2.
    if ((static_cast<unsigned char>(text[span.end]) & 0xC0) == 0x80) continue;
    if (span.count == max) break;
    ++span.count;
  }
  return span;
}

}  // namespace

int CharCount(std::string_view utf8) {
  return static_cast<int>(WalkChars(utf8, std::numeric_limits<std::size_t>::max()).count);
}

std::string_view FirstChars(std::string_view utf8, int max) {
  // A negative max, like no limit at all, keeps the whole text.
  const std::size_t limit = max < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(max);
  return utf8.substr(0, WalkChars(utf8, limit).end);
}

bool IsWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Unit u = DecodeUtf8(text.substr(i));
    if (!u.valid) return false;
    i += u.length;
  }
  return true;
}

std::string RepairedUtf8(std::string_view text) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  // Well-formed text is copied whole, without being rebuilt character by character.
  if (IsWellFormedUtf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Unit u = NextUtf8Char(text.substr(i));
    if (u.valid)
      out.append(text, i, u.length);
    else
      out += kReplacement;
    // One byte for an ill-formed unit: E2 82 followed by "A" gives two U+FFFD, then "A".
    i += u.length;
  }
  return out;
}

std::string WellFormedUtf8(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  return RepairedUtf8(bytes);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Unit u = DecodeUtf8(utf8.substr(i));
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (!u.valid) {
      out.push_back(u'\uFFFD');
    } else if (u.code < 0x10000) {
      out.push_back(static_cast<char16_t>(u.code));
    } else {
      // U+1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its lower ten,
      // 0x200, give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((u.code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((u.code - 0x10000) & 0x3FF)));
    }
    // Steps over a truncated unit whole, so E2 82 before "A" becomes a single U+FFFD here, unlike
    // in RepairedUtf8. C0 80 becomes two: C0 is passed alone, then 80.
    i += u.valid || (lead >= 0xC2 && lead <= 0xF4) ? u.length : 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16, bool* wellFormed) {
  std::string out;
  out.reserve(utf16.size());
  bool paired = true;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      // The low half is already used; without this step it would be read again as unpaired.
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      // Reached by a high half with no low one after it and by a low half on its own; encoding
      // either as it stands would give ill-formed UTF-8.
      c = 0xFFFD;
      paired = false;
    }
    char bytes[4];
    out.append(bytes, EncodeUtf8(c, bytes));
  }
  if (wellFormed) *wellFormed = paired;
  return out;
}

std::string FieldText(std::string text) {
  // Going byte by byte cannot break a character, since every byte of a multi-byte sequence is 0x80
  // or above; the length stays the same.
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace brivo
