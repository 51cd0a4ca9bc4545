// SPDX-License-Identifier: MIT
#include "cli/settingsfile.h"

#include <cstddef>
#include <cstdint>

namespace brivo::cli {

namespace {

// Turns the bytes of a settings file into a map from name to typed value. ReadSettingsText first
// passes the whole input through DecodeAsQt, so splitting into lines and reading values work on
// well-formed UTF-8 only. It then cuts out each line, and ReadValue decides from the text after
// the equals sign whether ParseHex or Unquote applies. Nothing here reports an error: a line
// without a usable name is passed over, and a value that cannot be read keeps its name in the map
// without a number or string kind.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kNumberPrefix = "dword:";

// The bounds test makes a sequence cut off by the end of the text count as malformed, and lets
// SequenceLength read the later bytes only after they are known to exist.
bool Continuation(std::string_view s, std::size_t i) {
  return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

// Length of the well-formed sequence at s[i] (not ASCII), or 0.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i + k]));
  };
  const std::uint32_t b0 = byte(0);
  // C0 and C1 are left out because they could only start overlong forms; a stray continuation byte
  // falls through to the final 0.
  if (b0 >= 0xC2 && b0 <= 0xDF) return Continuation(s, i + 1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!Continuation(s, i + 1) || !Continuation(s, i + 2)) return 0;
    // Joins the payload bits: E2 82 AC gives 0x20AC, while E0 80 80 gives 0 and is refused as
    // overlong.
    const std::uint32_t c = ((b0 & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) ? 0 : 3;  // overlong, or a surrogate
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!Continuation(s, i + 1) || !Continuation(s, i + 2) || !Continuation(s, i + 3)) return 0;
    const std::uint32_t c =
        ((b0 & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    // Below 0x10000 a shorter form exists; F4 90 80 80 would give 0x110000, past the last code
    // point.
    return c < 0x10000 || c > 0x10FFFF ? 0 : 4;
  }
  return 0;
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

// The eight characters after "dword:" as Qt's toUInt(&ok, 16) takes them: blanks
// around, one optional '+', an optional 0x, then hex digits only.
bool ParseHex(std::string_view s, std::uint32_t& out) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  // The sign goes before the prefix, so "+0x1F" is read but "0x+1F" fails at the plus.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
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
  // The length test keeps a single quote from serving as both the opening and the closing one.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    // A bare quote inside would end the string early with text still after it.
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

RegValue ReadValue(std::string_view text) {
  RegValue v;
  // The prefix settles the form: a malformed number is not tried as a string. The blanks, sign and
  // 0x that ParseHex accepts count towards the eight characters, and 0000000c gives 12.
  if (text.substr(0, kNumberPrefix.size()) == kNumberPrefix) {
    // Anything but ASCII among the eight digits fails to parse, whatever its length.
    if (text.size() == kNumberPrefix.size() + 8 && ParseHex(text.substr(kNumberPrefix.size()), v.number))
      v.kind = RegValue::Kind::Number;
    return v;
  }
  // A failed Unquote can leave the part it had read in v.text, so callers have to go by kind.
  if (Unquote(text, v.text)) v.kind = RegValue::Kind::String;
  return v;
}

}  // namespace

std::string DecodeAsQt(std::string_view bytes) {
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      out += bytes[i++];
      continue;
    }
    const std::size_t n = SequenceLength(bytes, i);
    if (n == 0) {
      out += kReplacement;
      // Only one byte is skipped, so the next is judged afresh: E2 82 41 becomes two replacement
      // characters and then A.
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

SettingsValues ReadSettingsText(std::string_view bytes) {
  const std::string text = DecodeAsQt(bytes);
  SettingsValues values;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack its LF; end + 1 would then wrap to 0, remove nothing and loop
    // forever.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') continue;
    // The first equals sign divides the line, so a value may contain more of them but a name
    // cannot.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    // A later line replaces an earlier one even when its own value is unreadable.
    values.insert_or_assign(std::string(line.substr(0, eq)), ReadValue(line.substr(eq + 1)));
  }
  return values;
}

}  // namespace brivo::cli
