// SPDX-License-Identifier: MIT
// What the core asks of Unicode's character data: a letter's small form and the columns a
// terminal gives a character. Linux takes both from libutf8proc; a build without it (the
// Windows build) has tables of its own for the common scripts.
#pragma once

namespace brivo {

// The simple lower-case mapping of one code point; one without a small form maps to itself.
char32_t LowerCodePoint(char32_t c);

// The columns a terminal gives code point c: 2 for East Asian wide and full-width
// characters (emoji among them), 0 for combining marks and other zero-width characters,
// else 1.
int CharColumns(char32_t c);

}  // namespace brivo
