/*
 * Passes text through unchanged; the overload that returns a string wraps the buffer-filling one.
 */
#include "views/textcase.h"

namespace brivo {

char32_t LowerCodePoint(char32_t c) { return c; }

void LowerCaseUtf8(std::string_view text, std::string& out) { out.assign(text); }

std::string LowerCaseUtf8(std::string_view text) {
  std::string out;
  LowerCaseUtf8(text, out);
  return out;
}

}  // namespace brivo
