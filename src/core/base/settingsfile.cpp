// SPDX-License-Identifier: MIT
#include "core/base/settingsfile.h"

#include <cstddef>
#include <cstdint>

#include "core/base/text.h"

namespace brivo {

namespace {

// Turns the bytes of a settings file into an ordered map of values, and such a map back into
// bytes. Reading repairs the text to valid UTF-8 first, then cuts it into lines and each line at
// its first '='; ReadValue then tries the number form, the quoted form, and last keeps the raw
// text. Writing walks the map in its own order and spells each value by its kind, so Quote and
// Unquote have to agree on the same escapes. A line that cannot be used is skipped without a
// report.
constexpr std::string_view kNumberPrefix = "dword:";
constexpr std::size_t kNumberDigits = 8;

// What a character sorts by in UTF-16 order; an ill-formed byte sorts alone, after all.
std::uint32_t SortKey(std::string_view s, std::size_t& i) {
  const Utf8Unit u = DecodeUtf8(s.substr(i));
  // Shifted keys end at 0x11FFFF, so 0x200000 puts a bad byte past every valid character. Only
  // that byte is consumed, and the walk goes on right after it.
  if (!u.valid) return 0x200000 + static_cast<unsigned char>(s[i++]);
  i += u.length;
  // UTF-16 spells code points past U+FFFF with units D800 to DFFF, which sort below E000. Adding
  // 0x110000 moves U+E000 to 0x11E000, above U+10FFFF, which gives the same order.
  return u.code >= 0xE000 && u.code <= 0xFFFF ? u.code + 0x110000 : u.code;
}

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The eight characters after "dword:" as the window has always read them: blanks
// around, one optional '+', an optional 0x, then hex digits only.
bool ParseHex(std::string_view s, std::uint32_t& out) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  // The prefix counts toward the eight characters: "0x00000c" reads as 12. A bare "0x" leaves
  // nothing and is refused below.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (const char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  if (v > 0xFFFFFFFFu) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

// A complete quoted string with the escapes \\ \" \n \r \t, and nothing else.
bool Unquote(std::string_view text, std::string& out) {
  // The size test comes first because a lone quote would pass as both the opening and the closing
  // one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    // A bare quote inside means the text is not one string, so ReadValue keeps it raw.
    if (c == '"') return false;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= text.size() - 1) return false;  // a backslash just before the closing quote
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      default: return false;
    }
  }
  return true;
}

void Quote(std::string_view text, std::string& out) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
}

// "dword:0000000c" gives the number 12, while "dword:c" has the wrong length, is no quoted string
// either, and stays as raw text.
RegValue ReadValue(std::string_view text) {
  RegValue v;
  // Anything but ASCII among the eight digits fails to parse, whatever its length.
  if (text.substr(0, kNumberPrefix.size()) == kNumberPrefix &&
      text.size() == kNumberPrefix.size() + kNumberDigits &&
      ParseHex(text.substr(kNumberPrefix.size()), v.number)) {
    v.kind = RegValue::Kind::Number;
    return v;
  }
  if (Unquote(text, v.text)) {
    v.kind = RegValue::Kind::String;
    return v;
  }
  // Overwrites whatever Unquote had put in v.text before it failed; kind keeps its default.
  v.text = std::string(text);
  return v;
}

}  // namespace

bool SettingsNameOrder::operator()(std::string_view a, std::string_view b) const {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t ka = SortKey(a, i), kb = SortKey(b, j);
    if (ka != kb) return ka < kb;
  }
  // With all shared keys equal, the shorter name sorts first: "ab" before "abc". Equal names give
  // false both ways, as std::map needs to treat them as one key.
  return i == a.size() && j < b.size();
}

SettingsValues ReadSettingsText(std::string_view bytes) {
  // The views below point into this string, so it has to live until the loop ends.
  const std::string text = WellFormedUtf8(bytes);
  SettingsValues values;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a line feed takes all that remains, which ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') continue;
    // Only the first '=' splits, so a value may hold more of them; blanks around it stay part of
    // the name or value.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    values.insert_or_assign(std::string(line.substr(0, eq)), ReadValue(line.substr(eq + 1)));
  }
  return values;
}

std::string WriteSettingsText(const SettingsValues& values) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const auto& [name, v] : values) {
    out += name;
    out += '=';
    switch (v.kind) {
      case RegValue::Kind::Number:
        out += kNumberPrefix;
        // Takes four bits at a time from the top, always giving the eight digits ReadValue insists
        // on.
        for (int shift = 28; shift >= 0; shift -= 4) out += kHex[(v.number >> shift) & 0xF];
        break;
      case RegValue::Kind::String: Quote(v.text, out); break;
      // Written without quotes, since quoting would make it a string on the next read.
      case RegValue::Kind::Absent: out += v.text; break;
    }
    out += '\n';
  }
  return out;
}

}  // namespace brivo
