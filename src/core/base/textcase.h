// SPDX-License-Identifier: MIT
// Lower-casing of UTF-8 text, the same whatever the user's locale is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/base/unicode.h"  // LowerCodePoint

namespace brivo {

// Replaces out with text lower-cased letter by letter. Bytes that are not valid UTF-8
// are copied as they are. text must not view out's own characters.
void LowerCaseUtf8(std::string_view text, std::string& out);
// The same into the front of buffer, which only ever grows, so that a reused buffer costs
// no allocation; returns the length of the lower-cased text.
std::size_t LowerCaseUtf8Into(std::string_view text, std::string& buffer);
std::string LowerCaseUtf8(std::string_view text);

}  // namespace brivo
