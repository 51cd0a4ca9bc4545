// The user's options, colours, column widths and the open file's path, kept in the
// settings key ("registry") between runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brivo {

using ColorRef = std::uint32_t;  // 0x00bbggrr
constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) | (static_cast<ColorRef>(b) << 16);
}

inline constexpr int kMaxSettingText = 259;  // characters a string setting or path holds

struct Settings {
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
  std::int32_t EditMinus = 1;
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
};

inline constexpr const char* kDefaultWDay = "SunMonTueWedThuFriSat";  // string 40026

// Process-wide settings state; tests reset it by assigning fresh values.
extern Settings settings;
extern std::string WDay;         // weekday abbreviations, Sunday first, UTF-8
extern std::string CurrentFile;  // path of the log in use, UTF-8
// The default log path; the shell sets it to <Documents>/Brivo.txt at start.
extern std::string DefaultLogFile;

// Number of Unicode characters (code points) of a UTF-8 text; a stray byte counts as one.
int CharCount(std::string_view utf8);

// The key's operations, each value by value in a fixed order. A value of the wrong type,
// or a string longer than kMaxSettingText characters ("WDay" has no length limit), counts
// as missing and leaves its field as it was; values present are stored even when another
// is missing. Registry failures are never shown.

// Reads the five widths. Returns true iff all five were present; creates the key when absent.
bool LoadWidths();
// Writes the five widths. Returns false iff the key could not be opened or created.
bool SaveWidths();
// Reads "OpenFile" into CurrentFile, then the options, "WDay", "NextHeader" and the colours.
// Returns true iff every value was present; creates the key when absent.
bool LoadSettings();
// Writes the options, "WDay", "NextHeader" and the colours (not "OpenFile").
// Returns false iff the key could not be opened or created.
bool SaveSettings();
// Writes CurrentFile as "OpenFile". Returns false iff the key could not be opened or created.
bool SaveOpenFile();
// Returns true iff the platform reports the key and all its values deleted.
bool DeleteSettings();

// Start-up's all-or-nothing loads. The widths are taken from the key only when all five
// are there; otherwise the unscaled defaults times displayScale are used and written back.
void StartupLoadWidths(int displayScale);
// The other group likewise: when incomplete, CurrentFile becomes DefaultLogFile, WDay the
// default names, the record its defaults, and lfHeight fontTextHeight unless that is 0.
void StartupLoadSettings(int fontTextHeight);
// Writes the options and then "OpenFile", as at the end of every start-up.
void StartupSaveSettings();

}  // namespace brivo
