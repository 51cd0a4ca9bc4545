// SPDX-License-Identifier: MIT
// Text as a terminal shows it: its columns, and no control character that could move the
// cursor.
#include <string>

#include "cli/output.h"
#include "core/base/text.h"
#include "core/base/unicode.h"

namespace brivo::cli {

namespace {

// Decodes the character at s[i] and advances i past it. A unit complete by its lead byte
// counts as the code its bits spell even when it is ill-formed, so that an overlong control
// character is still hidden; any other byte clears valid and is skipped alone.
char32_t Decode(std::string_view s, std::size_t& i, bool& valid) {
  const Utf8Unit u = DecodeUtf8(s.substr(i));
  valid = u.complete;
  i += valid ? u.length : 1;
  return u.code;
}

// The text with C0, DEL and C1 control characters replaced by '?', so that a stray CR or an
// escape sequence in a subject cannot move the cursor or reprogram the terminal.
std::string Printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    bool valid = true;
    const char32_t c = Decode(s, i, valid);
    if (valid && (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)))
      out.push_back('?');
    else
      out.append(s.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::string PrintableText(std::string_view text) { return Printable(text); }

std::string CutToWidth(std::string_view text, int columns) {
  if (DisplayWidth(text) <= columns) return std::string(text);
  std::string out;
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    bool valid = true;
    const char32_t c = Decode(text, i, valid);
    const int w = valid ? CharColumns(c) : 1;
    if (width + w > columns - 1) break;
    width += w;
    out.append(text.substr(start, i - start));
  }
  return out + "\u2026";
}

int DisplayWidth(std::string_view text) {
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {  // ASCII: a column each
      ++width;
      ++i;
      continue;
    }
    bool valid = true;
    const char32_t c = Decode(text, i, valid);
    width += valid ? CharColumns(c) : 1;
  }
  return width;
}

}  // namespace brivo::cli
