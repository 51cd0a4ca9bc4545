// SPDX-License-Identifier: MIT
#include "core/base/textcase.h"

#include <gtest/gtest.h>

#include <string>

namespace brivo {
namespace {

// One row of the table. The name becomes part of the test's name, so gtest needs it unique and
// made of letters and digits.
struct CaseLowering {
  const char* name;
  std::string text;
  std::string lower;
};

class LowerCaseUtf8Test : public ::testing::TestWithParam<CaseLowering> {};

// The whole string is compared byte by byte, so a row checks the bytes that must pass through as
// well as the letters that change.
TEST_P(LowerCaseUtf8Test, LowersEveryLetter) { EXPECT_EQ(LowerCaseUtf8(GetParam().text), GetParam().lower); }

// The signs in Ascii stand right beside the letter ranges: '@' is 0x40 and 'A' 0x41, '[' follows
// 'Z'. Likewise × lies inside the range of the Latin-1 capitals. The invalid bytes are split into
// several literals because a \x escape takes every hex digit after it: "\xffB" would be read as
// one number.
INSTANTIATE_TEST_SUITE_P(
    Scripts, LowerCaseUtf8Test,
    ::testing::Values(CaseLowering{"Ascii", "Hello World 123 @[`{", "hello world 123 @[`{"},
                      CaseLowering{"Latin1", "ÀÉÎÕÜÝÞ ×÷ ß", "àéîõüýþ ×÷ ß"},
                      CaseLowering{"ExtendedA", "ĀĂĆČĐĘĞĲĹĽŁŃŇŊŐŒŘŠŤŮŰŸŹŻŽ", "āăćčđęğĳĺľłńňŋőœřšťůűÿźżž"},
                      CaseLowering{"ExtendedB", "ǍǗǄǅǈȘȚƏ", "ǎǘǆǆǉșțə"},
                      CaseLowering{"Greek", "ΑΒΓΔΣΩ ΆΈΉΊΌΎΏ Ϊ", "αβγδσω άέήίόύώ ϊ"},
                      CaseLowering{"Cyrillic", "ЁЖЗИЙЯ ЀЏ Ґ Ӂ", "ёжзийя ѐџ ґ ӂ"},
                      CaseLowering{"Armenian", "ԱԲԳ", "աբգ"},
                      CaseLowering{"LengthChanging", "ȺK", "ⱥk"},  // 2 to 3 bytes; the Kelvin sign 3 to 1
                      CaseLowering{"SmallLettersStay", "ıſςŉ", "ıſςŉ"},
                      CaseLowering{"InvalidBytesKept",
                                   std::string("A\xff"
                                               "B\xc3"
                                               "C\xe2\x82"
                                               "D\xed\xa0\x80"
                                               "E\xc0\xaf"),
                                   std::string("a\xff"
                                               "b\xc3"
                                               "c\xe2\x82"
                                               "d\xed\xa0\x80"
                                               "e\xc0\xaf")},
                      CaseLowering{"TruncatedAtEnd", std::string("\xc3"), std::string("\xc3")},
                      CaseLowering{"FourByteKept", "X😀Y", "x😀y"}, CaseLowering{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<CaseLowering>& info) { return info.param.name; });

TEST(LowerCaseUtf8, ReusedBufferHoldsOnlyTheLatestText) {
  std::string buffer;
  // The first text is longer than the second, so a call that appended or left a tail behind would
  // show.
  LowerCaseUtf8("A LONGER FIRST TEXT", buffer);
  LowerCaseUtf8("ÉT", buffer);
  EXPECT_EQ(buffer, "ét");
}

TEST(LowerCodePoint, LeavesCodePointsWithoutSmallFormAlone) {
  EXPECT_EQ(LowerCodePoint(U'×'), U'×');
  EXPECT_EQ(LowerCodePoint(U'1'), U'1');
  EXPECT_EQ(LowerCodePoint(U'中'), U'中');
  EXPECT_EQ(LowerCodePoint(0x10FFFF), char32_t{0x10FFFF});
  // The dotted capital İ gives a plain i as a single code point, with no combining dot after it.
  EXPECT_EQ(LowerCodePoint(U'İ'), U'i');
}

}  // namespace
}  // namespace brivo
