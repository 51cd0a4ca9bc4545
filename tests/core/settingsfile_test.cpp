// SPDX-License-Identifier: MIT
// The settings file's codec: what a file's lines read as, and what a rewrite gives back.
#include "core/base/settingsfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fakes.h"

namespace brivo {
namespace {

using testing::RegNumber;
using testing::RegString;

TEST(SettingsFile, ARewriteKeepsEveryValueAndWritesOneLineEachInOrder) {
  const std::string bytes =
      "; a comment\n# another\n[General]\n\n"
      "b=\"first\"\r\n"
      "a=dword:0000000C\n"
      "c=red\n"
      "d=dword:+0x00001\n"
      "e=\"tab\\t quote\\\" back\\\\ cr\\r lf\\n\"\n"
      "=no name\n"
      "no value at all\n"
      "b=\"later\"";
  const SettingsValues values = ReadSettingsText(bytes);
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(values.at("a").number, 12u);
  EXPECT_EQ(values.at("b").text, "later");
  EXPECT_EQ(values.at("c").kind, RegValue::Kind::Absent);
  EXPECT_EQ(values.at("d").number, 1u);
  EXPECT_EQ(values.at("e").text, "tab\t quote\" back\\ cr\r lf\n");
  EXPECT_EQ(WriteSettingsText(values),
            "a=dword:0000000c\nb=\"later\"\nc=red\nd=dword:00000001\n"
            "e=\"tab\\t quote\\\" back\\\\ cr\\r lf\\n\"\n");
  EXPECT_EQ(ReadSettingsText(WriteSettingsText(values)).at("e").text, values.at("e").text);
}

TEST(SettingsFile, WritesNumbersAsEightHexDigitsAndStringsAsTheyAre) {
  SettingsValues values;
  values.emplace("n", RegNumber(0xFFFFFFF4u));
  values.emplace("z", RegNumber(0));
  values.emplace("s", RegString("\xEF\xBB\xBF"
                                "é = [x]; #"));
  values.emplace("empty", RegString(""));
  EXPECT_EQ(WriteSettingsText(values),
            "empty=\"\"\nn=dword:fffffff4\ns=\"\xEF\xBB\xBF"
            "é = [x]; #\"\nz=dword:00000000\n");
}

// The window's file has always listed its names by UTF-16 units, in which U+E000 to U+FFFF
// come after the characters past U+FFFF.
TEST(SettingsFile, NamesAreInTheOrderOfTheirUtf16Units) {
  const std::vector<std::string> ordered = {
      "", "A", "a", "ab", "b", "\xC3\xA9", "\xED\x9F\xBF", "\xF0\x9F\x98\x80", "\xEE\x80\x80", "\xEF\xBF\xBD",
  };
  const SettingsNameOrder less;
  for (std::size_t i = 0; i < ordered.size(); ++i)
    for (std::size_t j = 0; j < ordered.size(); ++j)
      EXPECT_EQ(less(ordered[i], ordered[j]), i < j) << i << " " << j;
  // Bytes that are no UTF-8 still order strictly, after every character.
  EXPECT_TRUE(less("\xEF\xBF\xBD", "\xFF"));
  EXPECT_TRUE(less("\xFE", "\xFF"));
  EXPECT_FALSE(less("\xFF", "\xFF"));
}

}  // namespace
}  // namespace brivo
