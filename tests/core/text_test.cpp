// SPDX-License-Identifier: MIT
#include "core/base/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace brivo {
namespace {

// One row of the table: the bytes passed in and what must be read from their front.
struct UnitCase {
  const char* name;
  // A std::string, because the NUL row needs a length that does not come from a terminator.
  std::string bytes;
  char32_t code;
  std::size_t length;
  // Complete means that the continuation bytes the lead announces are all there. Valid asks for
  // more: the shortest form, no surrogate and nothing above 0x10FFFF. So C0 AF is complete but not
  // valid.
  bool complete;
  bool valid;
};

class DecodeUtf8Test : public ::testing::TestWithParam<UnitCase> {};

// A complete unit has its payload bits joined: E6 97 A5 gives 6 << 12, 0x17 << 6 and 0x25,
// together 0x65E5. A unit that is cut short reports its lead byte as the code and the bytes that
// belong to it as the length, so F0 9F 98 before an "A" gives 0xF0 and 3.
TEST_P(DecodeUtf8Test, ReadsOneUnit) {
  const UnitCase& c = GetParam();
  const Utf8Unit u = DecodeUtf8(c.bytes);
  EXPECT_EQ(u.length, c.length);
  EXPECT_EQ(u.complete, c.complete);
  EXPECT_EQ(u.valid, c.valid);
  EXPECT_EQ(u.code, c.code);
}

// Some literals are split in two because a hex escape takes in all the hex digits that follow:
// "\xA4b" would be read as one number, not as a byte and the letter b.
INSTANTIATE_TEST_SUITE_P(
    Bytes, DecodeUtf8Test,
    ::testing::Values(UnitCase{"Ascii", "A", U'A', 1, true, true},
                      UnitCase{"Nul", std::string(1, '\0'), 0, 1, true, true},
                      UnitCase{"OnlyTheFrontIsRead",
                               "\xC3\xA4"
                               "b",
                               0xE4, 2, true, true},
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
                      UnitCase{"CutByAnotherByte",
                               "\xF0\x9F\x98"
                               "A",
                               0xF0, 3, false, false},
                      UnitCase{"CutByALead", "\xE2\xC3\xA4", 0xE2, 1, false, false},
                      // Bytes that announce nothing.
                      UnitCase{"StrayContinuation", "\x80\x80", 0x80, 1, false, false},
                      UnitCase{"LeadF8", "\xF8\x88\x80\x80\x80", 0xF8, 1, false, false},
                      UnitCase{"ByteFF", "\xFF", 0xFF, 1, false, false}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

TEST(EncodeUtf8, WritesWhatDecodeUtf8Reads) {
  // The values on both sides of the steps from one to two, two to three and three to four bytes,
  // together with the last code before the surrogates and the largest of all.
  for (const char32_t c :
       {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xFFFDu, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    // Four bytes hold the longest form, and no terminator is counted on: the view below takes its
    // length from the returned count, which also lets code 0 come back as one byte.
    char bytes[4];
    const std::size_t n = EncodeUtf8(c, bytes);
    const Utf8Unit u = DecodeUtf8(std::string_view(bytes, n));
    EXPECT_TRUE(u.valid) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(u.length, n) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(u.code, c);
  }
}

TEST(CharCount, CountsTheBytesThatAreNoContinuationBytes) {
  EXPECT_EQ(CharCount(""), 0);
  EXPECT_EQ(CharCount("abc"), 3);
  // Nine bytes, but only the leads C3, E6 and F0 count.
  EXPECT_EQ(CharCount("\xC3\xA4\xE6\x97\xA5\xF0\x9F\x98\x80"), 3);
  EXPECT_EQ(CharCount("\xC0\xAF"), 1);  // ill-formed, still one
  // The letter, the FF and the lead E2 count one each although the last two start nothing
  // well-formed; 82 is a continuation byte and adds nothing.
  EXPECT_EQ(CharCount("a\xFF\xE2\x82"), 3);
  EXPECT_EQ(CharCount("\x80\xBF"), 0);
}

struct PrefixCase {
  const char* name;
  std::string text;
  // Counted in characters as CharCount counts them, not in bytes; a negative value sets no limit.
  int max;
  std::string prefix;
};

class FirstCharsTest : public ::testing::TestWithParam<PrefixCase> {};

// The cut falls just before the byte that would start one character too many. In "a", 80, 80, "b"
// with a limit of 1 that byte is the "b", so the two stray bytes stay with the "a". Continuation
// bytes at the very front use up nothing of the limit.
TEST_P(FirstCharsTest, KeepsWholeCharacters) {
  EXPECT_EQ(FirstChars(GetParam().text, GetParam().max), GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstCharsTest,
    ::testing::Values(PrefixCase{"Shorter", "abc", 5, "abc"}, PrefixCase{"Exact", "abc", 3, "abc"},
                      PrefixCase{"Cut", "abc", 2, "ab"}, PrefixCase{"None", "abc", 0, ""},
                      PrefixCase{"NeverInsideASequence",
                                 "\xC3\xA4\xE6\x97\xA5"
                                 "b",
                                 2, "\xC3\xA4\xE6\x97\xA5"},
                      PrefixCase{"FourBytes", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80"},
                      PrefixCase{"StrayContinuationsStayWithTheirCharacter",
                                 "a\x80\x80"
                                 "b",
                                 1, "a\x80\x80"},
                      PrefixCase{"LeadingContinuationsCountNothing",
                                 "\x80\x80"
                                 "ab",
                                 1,
                                 "\x80\x80"
                                 "a"},
                      PrefixCase{"NegativeKeepsAll", "abc", -1, "abc"}),
    [](const ::testing::TestParamInfo<PrefixCase>& info) { return std::string(info.param.name); });

struct NumberCase {
  const char* name;
  std::string text;
  // Wider than an int, since the capped value 2^31 does not fit in one.
  std::int64_t value;
  // The bytes read, with leading blanks and the sign included: six blanks, "-" and "3" give 8. It
  // is 0 when no digit was found, even if blanks or a sign came first.
  std::size_t end;
  int saturated;  // LeadingNumber
};

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

// ReadNumber gives the wide value and where it stopped, LeadingNumber the same value narrowed to
// an int. They differ for "2147483648", which is read as 2^31 but comes out of LeadingNumber as
// INT_MAX.
TEST_P(ReadNumberTest, ReadsLikeAtoiAndSaturates) {
  const NumberCase& c = GetParam();
  const NumberRead r = ReadNumber(c.text);
  EXPECT_EQ(r.value, c.value);
  EXPECT_EQ(r.end, c.end);
  EXPECT_EQ(LeadingNumber(c.text), c.saturated);
}

// One more than INT_MAX, so that -kCap is exactly INT_MIN. A longer number stops growing here, but
// its remaining digits are still read, which is why the row with 23 nines ends at 23.
constexpr std::int64_t kCap = std::int64_t{1} << 31;

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberTest,
    ::testing::Values(NumberCase{"Empty", "", 0, 0, 0}, NumberCase{"Digits", "42", 42, 2, 42},
                      NumberCase{"StopsAtTheFirstOtherByte", "12 34", 12, 2, 12},
                      NumberCase{"NoExponent", "1e5", 1, 1, 1}, NumberCase{"Plus", "+7", 7, 2, 7},
                      NumberCase{"Minus", "-17x", -17, 3, -17},
                      NumberCase{"BlanksBefore", " \t\n\v\f\r-3", -3, 8, -3},
                      NumberCase{"NoBlankAfterTheSign", "- 3", 0, 0, 0},
                      NumberCase{"BlanksAloneReadNothing", "  ", 0, 0, 0},
                      NumberCase{"SignAlone", "-", 0, 0, 0}, NumberCase{"TwoSigns", "+-3", 0, 0, 0},
                      NumberCase{"Letter", "x1", 0, 0, 0},
                      NumberCase{"NoBreakSpaceIsNoBlank",
                                 "\xC2\xA0"
                                 "1",
                                 0, 0, 0},
                      NumberCase{"LeadingZeros", "0000000000000000000042", 42, 22, 42},
                      NumberCase{"Largest", "2147483647", 2147483647, 10, INT_MAX},
                      NumberCase{"OneAboveLargest", "2147483648", kCap, 10, INT_MAX},
                      NumberCase{"HugeStopsAtTheCap", "99999999999999999999999", kCap, 23, INT_MAX},
                      NumberCase{"Smallest", "-2147483648", -kCap, 11, INT_MIN},
                      NumberCase{"OneBelowSmallest", "-2147483649", -kCap, 11, INT_MIN},
                      NumberCase{"HugeNegative", "-99999999999", -kCap, 12, INT_MIN}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// This is what the cap of 2^31 is good for. Had reading stopped at INT_MAX, negating "2147483648"
// could get no further than -INT_MAX. The sign is changed in 64 bits, where negating INT_MIN does
// not overflow.
TEST(ReadNumber, ANegatedValueStillReachesEitherLimit) {
  EXPECT_EQ(Saturate(-ReadNumber("-2147483648").value), INT_MAX);
  EXPECT_EQ(Saturate(-ReadNumber("2147483648").value), INT_MIN);
  EXPECT_EQ(Saturate(-ReadNumber("2147483647").value), -INT_MAX);
}

TEST(Saturate, GivesTheNearestThirtyTwoBitValue) {
  EXPECT_EQ(Saturate(0), 0);
  EXPECT_EQ(Saturate(INT_MAX), INT_MAX);
  // The operand is widened before 1 is added, since INT_MAX + 1 would overflow as an int.
  EXPECT_EQ(Saturate(std::int64_t{INT_MAX} + 1), INT_MAX);
  EXPECT_EQ(Saturate(INT_MIN), INT_MIN);
  EXPECT_EQ(Saturate(std::int64_t{INT_MIN} - 1), INT_MIN);
  EXPECT_EQ(Saturate(INT64_MIN), INT_MIN);
  EXPECT_EQ(Saturate(INT64_MAX), INT_MAX);
}

// The replacement goes byte by byte and keeps the length, so "\r\n" becomes two blanks. Vertical
// tabs, form feeds and even a truncated sequence pass through unchanged.
TEST(FieldText, TurnsTabsAndLineBreaksIntoBlanks) {
  EXPECT_EQ(FieldText("a\tb\r\nc\nd"), "a b  c d");
  EXPECT_EQ(FieldText("\t\t"), "  ");
  EXPECT_EQ(FieldText("\v\f stay"), "\v\f stay");
  EXPECT_EQ(FieldText("Z\xC3\xBCrich \xE2\x82"), "Z\xC3\xBCrich \xE2\x82");
  EXPECT_EQ(FieldText(""), "");
}

}  // namespace
}  // namespace brivo

namespace brivo {
namespace {

TEST(Utf16, ConvertsBothWaysAndMarksWhatIsIllFormed) {
  struct Case {
    const char* name;
    // A row with a NUL inside gives its length explicitly; built from the bare literal, the string
    // would end at the NUL.
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"Ascii and a NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"Two, three and four bytes", "\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", u"\u00E9\u65E5\U0001F600"},
      {"The last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"A leading BOM stays", "\xEF\xBB\xBFx", u"\uFEFFx"},
      {"A truncated unit is one replacement", "\xE2\x82x", u"\uFFFDx"},
      {"A stray continuation byte", "\x80x", u"\uFFFDx"},
      {"Bytes never in UTF-8 one each", "\xC0\xAF\xFF", u"\uFFFD\uFFFD\uFFFD"},
      {"An encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
      {"Past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
  };
  // The number of replacements depends on the kind of damage: the truncated E2 82 gives one, an
  // encoded surrogate also one for its three bytes, but C0 AF FF gives three.
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;

  // Starts out false, so finding it true below shows that the call has set it.
  bool wellFormed = false;
  EXPECT_EQ(Utf16ToUtf8(u"\u00E9\U0001F600", &wellFormed), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_TRUE(wellFormed);
  const std::u16string lone[] = {std::u16string(1, char16_t{0xD800}) + u"x",
                                 u"x" + std::u16string(1, char16_t{0xDC00}),
                                 std::u16string(1, char16_t{0xD83D})};
  for (const std::u16string& units : lone) {
    EXPECT_NE(Utf16ToUtf8(units, &wellFormed).find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_FALSE(wellFormed);
  }
}

TEST(WellFormedUtf8, ReplacesEachByteThatStartsNoCharacter) {
  EXPECT_EQ(WellFormedUtf8("\xEF\xBB\xBF\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");  // only the first BOM goes
  // Here E2 82 gives two replacements, one for each byte, unlike the single one of Utf8ToUtf16.
  // Reading goes on at the very next byte, so the "x" and the character after it survive.
  EXPECT_EQ(WellFormedUtf8("\xE2\x82x\xC3\xA9"), "\xEF\xBF\xBD\xEF\xBF\xBDx\xC3\xA9");
  EXPECT_EQ(WellFormedUtf8("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}

TEST(RepairedUtf8, IsTheOneRepairAndKeepsABom) {
  // This is where it parts from WellFormedUtf8, which drops a leading BOM; the replacement of
  // broken bytes is the same.
  EXPECT_EQ(RepairedUtf8("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
  EXPECT_EQ(RepairedUtf8("a\xE2\x82x\xF0\x9F\x98"),
            "a\xEF\xBF\xBD\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(IsWellFormedUtf8("\xC3\xA9\xF0\x9F\x98\x80"));
  // In turn a truncated sequence, a lone continuation byte, an overlong form, a surrogate and a
  // code above the largest.
  for (const char* bad : {"\xE2\x82", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(IsWellFormedUtf8(bad)) << bad;
  // DecodeUtf8 gives length 2 and the lead byte as code for such a cut sequence. This one gives
  // the replacement character and length 1, so a caller that steps on by the length meets 82 next,
  // in line with the two replacements above.
  const Utf8Unit u = NextUtf8Char("\xE2\x82x");
  EXPECT_EQ(u.code, 0xFFFDu);
  EXPECT_EQ(u.length, 1u);
  EXPECT_FALSE(u.valid);
}

}  // namespace
}  // namespace brivo
