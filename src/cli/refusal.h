// Why the clipboard import's rules refuse a line, in words for the command line.
#pragma once

#include <string>

namespace brivo::cli {

// The reason a line that PasteEntry refused was refused, as one sentence.
std::string RefusalReason(const std::string& line);

}  // namespace brivo::cli
