// SPDX-License-Identifier: MIT
// The settings file's line format, read by brivo-cli and read and written by the window's
// store on Linux: one value a line, name=dword:0000000c for a number, name="text" for a
// string (escapes \\ \" \n \r \t). A plain INI file would read every number back as a string.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/base/platform.h"

namespace brivo {

// Names in the order of their UTF-16 units, the order the window has always written them in:
// code points up to U+D7FF, then those past U+FFFF, then U+E000 to U+FFFF.
struct SettingsNameOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// Each name of a file with what it reads as. A value of neither form is Absent, since it
// hides the same name in a fallback file, and keeps in text the value as written, so that
// a rewrite keeps it.
using SettingsValues = std::map<std::string, RegValue, SettingsNameOrder>;

// The values of a settings file's bytes (decoded by WellFormedUtf8): a later line of the
// same name wins; blank, comment (';', '#') and section ('[') lines and lines without a
// name before '=' are skipped.
SettingsValues ReadSettingsText(std::string_view bytes);

// The file's bytes for values, one line each in their order.
std::string WriteSettingsText(const SettingsValues& values);

}  // namespace brivo
