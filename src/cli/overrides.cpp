#include "cli/overrides.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "core/settings.h"
#include "core/text.h"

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
  if (s.empty() || s[0] == '+' || s[0] == '-') return false;
  std::uint64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, base);
  if (r.ec != std::errc{} || r.ptr != s.data() + s.size()) return false;
  if (negative) {
    if (v > 0x80000000u) return false;
    out = static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(v));
    return true;
  }
  if (v > 0xFFFFFFFFu) return false;
  out = static_cast<std::uint32_t>(v);
  return true;
}

}  // namespace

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
  SetStoredNumber(s, *setting, v);
  return {};
}

}  // namespace brivo::cli
