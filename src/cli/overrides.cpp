#include "cli/overrides.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "core/settings.h"
#include "core/text.h"

namespace brivo::cli {

namespace {

struct NumberSetting {
  const char* name;
  std::int32_t Options::*field;
};
struct ColourSetting {
  const char* name;
  ColorRef Options::*field;
};

constexpr NumberSetting kNumbers[] = {
    {"lfHeight", &Options::lfHeight},   {"ClearType", &Options::ClearType},
    {"DayCount", &Options::DayCount},   {"NumCount", &Options::NumCount},
    {"Action", &Options::Action},       {"ActionTag", &Options::ActionTag},
    {"WidthDate", &Options::WidthDate}, {"WidthIval", &Options::WidthIval},
    {"WidthSubj", &Options::WidthSubj}, {"WidthNum", &Options::WidthNum},
    {"WidthScrl", &Options::WidthScrl}, {"EditMinus", &Options::EditMinus},
    {"EditNext", &Options::EditNext},
};

constexpr ColourSetting kColours[] = {
    {"CrDataBk0", &Options::CrDataBk0}, {"CrDataBk1", &Options::CrDataBk1},
    {"CrDataBk2", &Options::CrDataBk2}, {"CrDataBk3", &Options::CrDataBk3},
    {"CrDataBk4", &Options::CrDataBk4}, {"CrDataBk5", &Options::CrDataBk5},
    {"CrDataTx0", &Options::CrDataTx0}, {"CrDataTx1", &Options::CrDataTx1},
    {"CrDataTx2", &Options::CrDataTx2}, {"CrDataTx3", &Options::CrDataTx3},
    {"CrDataTx4", &Options::CrDataTx4}, {"CrDataTx5", &Options::CrDataTx5},
    {"CrTodayTx", &Options::CrTodayTx}, {"CrEndBk", &Options::CrEndBk},
    {"CrEndTx", &Options::CrEndTx},     {"CrListBk", &Options::CrListBk},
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

std::string OverrideSetting(Session& s, const std::string& name, const std::string& value) {
  const auto notNumber = [&] { return "--set " + name + " takes a number, not '" + value + "'"; };
  for (const auto& n : kNumbers) {
    if (name != n.name) continue;
    std::uint32_t v = 0;
    if (!ParseDword(value, v)) return notNumber();
    s.options.*n.field = static_cast<std::int32_t>(v);
    return {};
  }
  for (const auto& c : kColours) {
    if (name != c.name) continue;
    std::uint32_t v = 0;
    if (!ParseDword(value, v)) return notNumber();
    s.options.*c.field = v;
    return {};
  }
  if (name == "WDay") {
    s.options.WDay = value;
    return {};
  }
  if (name == "NextHeader" || name == "OpenFile") {
    if (CharCount(value) > kMaxSettingText)
      return "--set " + name + " holds at most " + std::to_string(kMaxSettingText) + " characters";
    (name == "NextHeader" ? s.options.NextHeader : s.CurrentFile) = value;
    return {};
  }
  return "--set: no setting is named '" + name + "'";
}

}  // namespace brivo::cli
