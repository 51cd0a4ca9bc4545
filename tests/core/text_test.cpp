#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace brivo {
namespace {

struct UnitCase {
  const char* name;
  std::string bytes;
  char32_t code;
  std::size_t length;
  bool complete;
  bool valid;
};

class DecodeUtf8Test : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DecodeUtf8Test, ReadsOneUnit) {
  const UnitCase& c = GetParam();
  const Utf8Unit u = DecodeUtf8(c.bytes);
  EXPECT_EQ(u.length, c.length);
  EXPECT_EQ(u.complete, c.complete);
  EXPECT_EQ(u.valid, c.valid);
  EXPECT_EQ(u.code, c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeUtf8Test,
    ::testing::Values(
        UnitCase{"Ascii", "A", U'A', 1, true, true},
        UnitCase{"Nul", std::string(1, '\0'), 0, 1, true, true},
        UnitCase{"OnlyTheFrontIsRead", "\xC3\xA4" "b", 0xE4, 2, true, true},
        UnitCase{"ShortestTwoBytes", "\xC2\x80", 0x80, 2, true, true},
        UnitCase{"ShortestThreeBytes", "\xE0\xA0\x80", 0x800, 3, true, true},
        UnitCase{"ThreeBytes", "\xE6\x97\xA5", 0x65E5, 3, true, true},
        UnitCase{"ShortestFourBytes", "\xF0\x90\x80\x80", 0x10000, 4, true, true},
        UnitCase{"FourBytes", "\xF0\x9F\x98\x80", 0x1F600, 4, true, true},
        UnitCase{"Largest", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true, true},
        UnitCase{"BeforeSurrogates", "\xED\x9F\xBF", 0xD7FF, 3, true, true},
        UnitCase{"AfterSurrogates", "\xEE\x80\x80", 0xE000, 3, true, true},
        // Ill-formed but complete: the bits are still spelled out.
        UnitCase{"OverlongC0", "\xC0\xAF", 0x2F, 2, true, false},
        UnitCase{"OverlongC1", "\xC1\xBF", 0x7F, 2, true, false},
        UnitCase{"OverlongThreeBytes", "\xE0\x80\xAF", 0x2F, 3, true, false},
        UnitCase{"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0xFFFF, 4, true, false},
        UnitCase{"FirstSurrogate", "\xED\xA0\x80", 0xD800, 3, true, false},
        UnitCase{"LastSurrogate", "\xED\xBF\xBF", 0xDFFF, 3, true, false},
        UnitCase{"AboveLargest", "\xF4\x90\x80\x80", 0x110000, 4, true, false},
        UnitCase{"LeadF7", "\xF7\xBF\xBF\xBF", 0x1FFFFF, 4, true, false},
        // Truncated: the lead and the continuation bytes that follow it; the code is the lead.
        UnitCase{"LeadAtTheEnd", "\xC3", 0xC3, 1, false, false},
        UnitCase{"CutByTheEnd", "\xE2\x82", 0xE2, 2, false, false},
        UnitCase{"CutByAnotherByte", "\xF0\x9F\x98" "A", 0xF0, 3, false, false},
        UnitCase{"CutByALead", "\xE2\xC3\xA4", 0xE2, 1, false, false},
        // Bytes that announce nothing.
        UnitCase{"StrayContinuation", "\x80\x80", 0x80, 1, false, false},
        UnitCase{"LeadF8", "\xF8\x88\x80\x80\x80", 0xF8, 1, false, false},
        UnitCase{"ByteFF", "\xFF", 0xFF, 1, false, false}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

TEST(EncodeUtf8, WritesWhatDecodeUtf8Reads) {
  for (const char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    char bytes[4];
    const std::size_t n = EncodeUtf8(c, bytes);
    const Utf8Unit u = DecodeUtf8(std::string_view(bytes, n));
    EXPECT_TRUE(u.valid) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(u.length, n) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(u.code, c);
  }
}

}  // namespace
}  // namespace brivo
