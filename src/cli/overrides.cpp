#include "cli/overrides.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "core/settings.h"

namespace brivo::cli {

namespace {

struct NumberSetting {
  const char* name;
  std::int32_t Settings::*field;
};
struct ColourSetting {
  const char* name;
  ColorRef Settings::*field;
};

constexpr NumberSetting kNumbers[] = {
    {"lfHeight", &Settings::lfHeight},   {"ClearType", &Settings::ClearType},
    {"DayCount", &Settings::DayCount},   {"NumCount", &Settings::NumCount},
    {"Action", &Settings::Action},       {"ActionTag", &Settings::ActionTag},
    {"WidthDate", &Settings::WidthDate}, {"WidthIval", &Settings::WidthIval},
    {"WidthSubj", &Settings::WidthSubj}, {"WidthNum", &Settings::WidthNum},
    {"WidthScrl", &Settings::WidthScrl}, {"EditMinus", &Settings::EditMinus},
    {"EditNext", &Settings::EditNext},
};

constexpr ColourSetting kColours[] = {
    {"CrDataBk0", &Settings::CrDataBk0}, {"CrDataBk1", &Settings::CrDataBk1},
    {"CrDataBk2", &Settings::CrDataBk2}, {"CrDataBk3", &Settings::CrDataBk3},
    {"CrDataBk4", &Settings::CrDataBk4}, {"CrDataBk5", &Settings::CrDataBk5},
    {"CrDataTx0", &Settings::CrDataTx0}, {"CrDataTx1", &Settings::CrDataTx1},
    {"CrDataTx2", &Settings::CrDataTx2}, {"CrDataTx3", &Settings::CrDataTx3},
    {"CrDataTx4", &Settings::CrDataTx4}, {"CrDataTx5", &Settings::CrDataTx5},
    {"CrTodayTx", &Settings::CrTodayTx}, {"CrEndBk", &Settings::CrEndBk},
    {"CrEndTx", &Settings::CrEndTx},     {"CrListBk", &Settings::CrListBk},
};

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

std::string OverrideSetting(const std::string& name, const std::string& value) {
  const auto notNumber = [&] { return "--set " + name + " takes a number, not '" + value + "'"; };
  for (const auto& s : kNumbers) {
    if (name != s.name) continue;
    std::uint32_t v = 0;
    if (!ParseDword(value, v)) return notNumber();
    settings.*s.field = static_cast<std::int32_t>(v);
    return {};
  }
  for (const auto& s : kColours) {
    if (name != s.name) continue;
    std::uint32_t v = 0;
    if (!ParseDword(value, v)) return notNumber();
    settings.*s.field = v;
    return {};
  }
  if (name == "WDay") {
    WDay = value;
    return {};
  }
  if (name == "NextHeader" || name == "OpenFile") {
    if (CharCount(value) > kMaxSettingText)
      return "--set " + name + " holds at most " + std::to_string(kMaxSettingText) + " characters";
    (name == "NextHeader" ? settings.NextHeader : CurrentFile) = value;
    return {};
  }
  return "--set: no setting is named '" + name + "'";
}

}  // namespace brivo::cli
