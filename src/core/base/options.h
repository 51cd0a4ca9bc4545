// SPDX-License-Identifier: MIT
// The options record: the user's choices that the rules read (counts, headers, colours,
// weekday names, the action key's tags) and the column widths the window keeps.
#pragma once

#include <cstdint>
#include <string>

namespace brivo {

using ColorRef = std::uint32_t;  // 0x00bbggrr
constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

inline constexpr const char* kDefaultWDay = "SunMonTueWedThuFriSat";

inline constexpr int kMaxSettingText = 259;  // characters a string setting or path holds

// What the rules need of the user's choices; the settings code keeps it between runs.
struct Options {
  std::int32_t lfHeight = 12;
  std::int32_t ClearType = 1;
  std::int32_t DayCount = 1;
  std::int32_t NumCount = 1;
  std::int32_t Action = 1;
  std::int32_t ActionTag = 3;
  // Widths before scaling by DisplayScale.
  std::int32_t WidthDate = 64;
  std::int32_t WidthIval = 28;
  std::int32_t WidthSubj = 99;
  std::int32_t WidthNum = 36;
  std::int32_t WidthScrl = 13;
  std::int32_t EditMinus = 0;  // a new user's first entry of 3 is 3, not -3
  std::int32_t EditNext = 1;
  std::string NextHeader;  // at most kMaxSettingText characters
  ColorRef CrDataBk0 = Rgb(255, 255, 255);
  ColorRef CrDataBk1 = Rgb(195, 255, 212);
  ColorRef CrDataBk2 = Rgb(255, 235, 195);
  ColorRef CrDataBk3 = Rgb(255, 195, 196);
  ColorRef CrDataBk4 = Rgb(255, 195, 247);
  ColorRef CrDataBk5 = Rgb(195, 215, 255);
  ColorRef CrDataTx0 = Rgb(128, 128, 128);
  ColorRef CrDataTx1 = Rgb(0, 0, 0);
  ColorRef CrDataTx2 = Rgb(0, 0, 0);
  ColorRef CrDataTx3 = Rgb(0, 0, 0);
  ColorRef CrDataTx4 = Rgb(0, 0, 0);
  ColorRef CrDataTx5 = Rgb(0, 0, 0);
  ColorRef CrTodayTx = Rgb(255, 0, 0);
  ColorRef CrEndBk = Rgb(208, 208, 208);
  ColorRef CrEndTx = Rgb(128, 128, 128);
  ColorRef CrListBk = Rgb(255, 255, 255);
  std::string WDay = kDefaultWDay;  // weekday abbreviations, Sunday first, UTF-8
  // Reminders: a notification when a tag is due (or due within NotifyWithin days), and
  // whether closing the window leaves Brivo in the tray.
  std::int32_t Notify = 1;
  std::int32_t NotifyWithin = 0;
  std::int32_t CloseToTray = 0;

  friend bool operator==(const Options&, const Options&) = default;
};

}  // namespace brivo
