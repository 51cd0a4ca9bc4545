// SPDX-License-Identifier: MIT
// The character data of a build with libutf8proc: every script's letters, not only the
// common ones, and the widths terminals give.
#include "core/base/unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/textcase.h"

namespace brivo {
namespace {

TEST(UnicodeData, LowersLettersOfEveryScript) {
  EXPECT_EQ(LowerCaseUtf8("ⰀⰁ"), "ⰰⰱ");                // Glagolitic
  EXPECT_EQ(LowerCaseUtf8("𐐀𐐁"), "𐐨𐐩");                // Deseret, four bytes each
  EXPECT_EQ(LowerCaseUtf8("ᏣᎳᎩ"), "ꮳꮃꭹ");        // Cherokee, to small letters of another block
  EXPECT_EQ(LowerCaseUtf8("ႠႡ ᲐᲑ"), "ⴀⴁ აბ");  // Georgian, both capital blocks
  EXPECT_EQ(LowerCaseUtf8("ÀÉ ΣΩ ЖЯ ԱԲ ȺK"), "àé σω жя աբ ⱥk");
}

TEST(UnicodeData, ColumnsOfWideZeroWidthAndPlainCharacters) {
  struct Case {
    char32_t c;
    int columns;
  };
  for (const Case& k : {Case{U'a', 1}, Case{U'é', 1}, Case{U'中', 2}, Case{U'😀', 2}, Case{U'👍', 2},
                        Case{0x0301, 0}, Case{0x093F, 1}, Case{0x094D, 0}, Case{0x05D0, 1}, Case{0x05B8, 0},
                        Case{0xFF21, 2}, Case{0x200B, 0}, Case{0x0007, 1}})
    EXPECT_EQ(CharColumns(k.c), k.columns) << std::hex << static_cast<unsigned>(k.c);
}

}  // namespace
}  // namespace brivo
