// SPDX-License-Identifier: MIT
// Character data from libutf8proc, which follows the Unicode version it was built with.
#include <utf8proc.h>

#include "core/base/unicode.h"

namespace brivo {

char32_t LowerCodePoint(char32_t c) {
  if (c > 0x10FFFF) return c;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

int CharColumns(char32_t c) {
  if (c > 0x10FFFF) return 1;
  const auto code = static_cast<utf8proc_int32_t>(c);
  const int width = utf8proc_charwidth(code);
  if (width != 0) return width;
  // A spacing mark (a Devanagari vowel sign) takes its column in terminals, as the C
  // library's wcwidth says; a control character is shown as one '?', and a surrogate's
  // bytes (ill-formed) as one replacement character.
  const utf8proc_category_t category = utf8proc_category(code);
  return category == UTF8PROC_CATEGORY_MC || category == UTF8PROC_CATEGORY_CC ||
                 category == UTF8PROC_CATEGORY_CS
             ? 1
             : 0;
}

}  // namespace brivo
