// Plain text helpers on UTF-8.
#pragma once

#include <string_view>

namespace brivo {

// Number of Unicode characters (code points) of a UTF-8 text; a stray byte counts as one.
int CharCount(std::string_view utf8);

}  // namespace brivo
