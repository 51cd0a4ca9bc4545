// SPDX-License-Identifier: MIT
// The window's settings file as it is on Linux (where Qt's settings store keeps it, in the
// window's own line format): one value a line, name=dword:0000000c for a number, name="text" for a string.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/base/services.h"

namespace brivo::cli {

// Each name of a file with what it reads as; a value of neither form is there as Absent,
// since it hides the same name in a fallback file as it does for the window.
using SettingsValues = std::map<std::string, RegValue, std::less<>>;

// The values of a settings file's bytes, read as the window reads them: a later line of the
// same name wins, comment and section lines are skipped.
SettingsValues ReadSettingsText(std::string_view bytes);

// Text as Qt decodes UTF-8: a leading BOM dropped, each byte that starts no well-formed
// sequence replaced by U+FFFD.
std::string DecodeAsQt(std::string_view bytes);

}  // namespace brivo::cli
