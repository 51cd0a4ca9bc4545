// SPDX-License-Identifier: MIT
#include "core/base/text.h"

#include <limits>

namespace brivo {
namespace {

struct CharSpan {
  std::size_t count = 0;  // characters passed
  std::size_t end = 0;    // where the next one starts, or the text's size
};

// Walks the characters of text, counting each byte that is not a continuation byte, and
// stops before the one numbered max (from 0).
CharSpan WalkChars(std::string_view text, std::size_t max) {
  CharSpan span;
  for (; span.end < text.size(); ++span.end) {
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

std::string FieldText(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace brivo
