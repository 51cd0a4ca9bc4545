// SPDX-License-Identifier: MIT
#include "cli/overrides.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "core/base/text.h"
#include "core/settings.h"

namespace brivo::cli {

namespace {

// A DWORD as the registry holds it: decimal (a minus sign gives the two's complement, as
// a signed setting is stored) or hexadecimal after 0x.
bool ParseDword(std::string_view s, std::uint32_t& out) {
  int base = 10;
  bool negative = false;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  } else if (!s.empty() && s[0] == '-') {
    negative = true;
    s.remove_prefix(1);
  }
  // A sign left at this point is a second one, as in "--5" or "0x-5", and an empty text is a lone
  // "-"; neither is a number.
  if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  std::uint64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  // The whole text has to be digits of the base: "12ab" stops at the a and is refused, and so is a
  // number too large for 64 bits.
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return false;
  if (negative) {
    // The most negative value a DWORD can hold is -2147483648, stored as 0x80000000; -1 is stored
    // as 0xFFFFFFFF.
    if (v > 0x80000000u) return false;
    out = static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(v));
    return true;
  }
  if (v > 0xFFFFFFFFu) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

std::string Hex(std::int64_t v) {
  char text[16];
  // At least six digits, padded with zeros, so 255 reads 0x0000FF.
  std::snprintf(text, sizeof text, "0x%06llX", static_cast<unsigned long long>(v));
  return text;
}

// The values a DWORD setting takes, as the user would write them.
std::string RangeText(const Setting& setting) {
  if (setting.type == SettingType::Colour)
    return "a colour from " + Hex(setting.low) + " to " + Hex(setting.high);
  if (setting.low == 0 && setting.high == 1) return "0 or 1";
  return "a number from " + std::to_string(setting.low) + " to " + std::to_string(setting.high);
}

}  // namespace

// Looks the setting up first, since its type decides how the value is read. The session is changed
// only once the value has passed its checks, so a refused one leaves the old value in place.
std::string OverrideSetting(Session& s, const std::string& name, const std::string& value) {
  const Setting* setting = FindSetting(name);
  if (!setting) return "--set: no setting is named '" + name + "'";
  if (setting->type == SettingType::String) {
    if (!FitsSetting(*setting, value))
      return "--set " + name + " holds at most " + std::to_string(kMaxSettingText) + " characters";
    StoredText(s, *setting) = value;
    return {};
  }
  std::uint32_t v = 0;
  if (!ParseDword(value, v)) return "--set " + name + " takes a number, not '" + value + "'";
  // The number is tested in its stored, unsigned form, so a negative input arrives here already as
  // its two's complement.
  if (!InSettingRange(*setting, v))
    return "--set " + name + " takes " + RangeText(*setting) + ", not '" + value + "'";
  SetStoredNumber(s, *setting, v);
  return {};
}

}  // namespace brivo::cli
