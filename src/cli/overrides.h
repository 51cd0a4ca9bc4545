// SPDX-License-Identifier: MIT
// Settings changed for one run from the command line, by their stored names.
#pragma once

#include <string>

#include "core/model/session.h"

namespace brivo::cli {

// Sets the setting stored as `name` to `value`: a number for a DWORD value (decimal, or hex
// with 0x), text for a string value. Returns an empty string when done, else why not
// (unknown name, a value not of its type, too long for its field or outside its range).
std::string OverrideSetting(Session& s, const std::string& name, const std::string& value);

}  // namespace brivo::cli
