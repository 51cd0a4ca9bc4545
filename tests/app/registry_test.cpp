// SPDX-License-Identifier: MIT
// The window's settings key: values keep their types, the key can be created, read
// back in a fresh process-like state and deleted.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/apptest.h"
#include "app/qt/registry.h"
#include "core/settings.h"

namespace brivo::testing {
namespace {

// Runs the settings key on a file in the test's temporary folder, never the user's own. Most tests
// call the registry hooks directly, in the order they need: create or open, then query or set,
// then close. Some also write or read the file between two openings to pin down its format, and
// the last goes through the program's own save and load functions.
class RegistryTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    SetRegistryFolder(services, QString::fromStdString(TempDir().string()));
    InstallRegistryHooks(services);
  }
  std::string Path() { return RegistryLocation(services).toStdString(); }
};

TEST_F(RegistryTest, KeyIsCreatedReadAndDeleted) {
  // Opening a key that doesn't exist fails and must not create its file.
  EXPECT_FALSE(services.regOpen());
  EXPECT_FALSE(QFileInfo::exists(RegistryLocation(services)));
  ASSERT_TRUE(services.regCreate());
  services.regClose();
  // Creating and closing is enough to make the file, even with no value set.
  EXPECT_TRUE(QFileInfo::exists(RegistryLocation(services)));
  EXPECT_EQ(Path(), (TempDir() / "ovanta" / "Brivo.conf").string());
  EXPECT_TRUE(services.regOpen());
  EXPECT_EQ(services.regQuery("lfHeight").kind, RegValue::Kind::Absent);
  services.regClose();
  EXPECT_TRUE(services.regDeleteKey());
  EXPECT_FALSE(services.regOpen());
  // The key is already gone, so a second delete reports failure.
  EXPECT_FALSE(services.regDeleteKey());
}

TEST_F(RegistryTest, NumbersAndStringsKeepTheirTypes) {
  ASSERT_TRUE(services.regCreate());
  // A negative height is kept as its 32 bits, 2^32 - 12, and has to come back unchanged.
  services.regSetNumber("lfHeight", 0xFFFFFFF4u);  // -12
  services.regSetNumber("CrListBk", 0x00FFFFFFu);
  // Digits set as a string must not come back as a number.
  services.regSetString("NextHeader", "12");
  // Holds the characters that could break a line of name="value": quote, backslash, tab, line
  // break, equals sign, brackets and semicolon, plus letters outside ASCII.
  const std::string tricky = "quote \" back \\ tab\t line\nend = [x]; ünï";
  services.regSetString("WDay", tricky);
  services.regSetString("Empty", "");
  services.regClose();

  ASSERT_TRUE(services.regOpen());
  const RegValue n = services.regQuery("lfHeight");
  EXPECT_EQ(n.kind, RegValue::Kind::Number);
  EXPECT_EQ(n.number, 0xFFFFFFF4u);
  EXPECT_EQ(services.regQuery("CrListBk").number, 0x00FFFFFFu);
  const RegValue s = services.regQuery("NextHeader");
  EXPECT_EQ(s.kind, RegValue::Kind::String);
  EXPECT_EQ(s.text, "12");
  EXPECT_EQ(services.regQuery("WDay").text, tricky);
  // A stored empty string differs from a value that was never set, which reads as Absent.
  EXPECT_EQ(services.regQuery("Empty").kind, RegValue::Kind::String);
  services.regClose();
}

TEST_F(RegistryTest, ValuesOfNoKnownTypeReadAsAbsentAndSurviveARewrite) {
  ASSERT_TRUE(services.regCreate());
  services.regClose();
  // Four lines that don't parse: no known type, two hex digits where the good line has eight, an
  // unknown escape, and a missing closing quote. WidthIval between them is valid: hex 38 is 3 * 16
  // + 8 = 56.
  WriteFile(Path(),
            "CrDataTx0=red\nWidthDate=dword:80\nWidthIval=dword:00000038\nOpenFile=\"a\\qb\"\n"
            "WDay=\"unterminated\n");
  ASSERT_TRUE(services.regOpen());
  for (const char* name : {"CrDataTx0", "WidthDate", "OpenFile", "WDay"})
    EXPECT_EQ(services.regQuery(name).kind, RegValue::Kind::Absent) << name;
  EXPECT_EQ(services.regQuery("WidthIval").number, 56u);
  // Setting another value makes the file be rewritten, and the unreadable line must still be in
  // it; 72 is written as hex 48.
  services.regSetNumber("WidthNum", 72);
  services.regClose();
  const std::string text = ReadFile(Path());
  EXPECT_NE(text.find("CrDataTx0=red"), std::string::npos);
  EXPECT_NE(text.find("WidthNum=dword:00000048"), std::string::npos);
}

TEST_F(RegistryTest, TheFileListsItsNamesByTheirUtf16UnitsAndKeepsWhatItDoesNotKnow) {
  ASSERT_TRUE(services.regCreate());
  services.regClose();
  // The byte order mark at the start of the file is dropped, while the same bytes inside the
  // quotes belong to the value and stay.
  WriteFile(Path(), "\xEF\xBB\xBFz=\"\xEF\xBB\xBFkept\"\n\xF0\x9F\x98\x80=odd\n");
  ASSERT_TRUE(services.regOpen());
  for (const char* name : {"\xEE\x80\x80", "b", "\xED\x9F\xBF"}) services.regSetNumber(name, 1);
  services.regSetString("a", "x");
  services.regClose();
  // U+1F600 is the pair D83D DE00 in UTF-16, so it sorts after U+D7FF but before U+E000. Sorting
  // by code point or by UTF-8 bytes would put it last.
  EXPECT_EQ(ReadFile(Path()),
            "a=\"x\"\nb=dword:00000001\nz=\"\xEF\xBB\xBFkept\"\n\xED\x9F\xBF=dword:00000001\n"
            "\xF0\x9F\x98\x80=odd\n\xEE\x80\x80=dword:00000001\n");
}

TEST_F(RegistryTest, SettingsRoundTripThroughTheKey) {
  s.options.CrDataTx0 = 0x123456;
  s.options.lfHeight = 20;
  s.options.NextHeader = "#";
  s.options.WDay = "SuMoTuWeThFrSa";
  s.CurrentFile = "/tmp/some log.txt";
  ASSERT_TRUE(SaveSettings(s));
  ASSERT_TRUE(SaveOpenFile(s));
  ASSERT_TRUE(SaveWidths(s));
  // Wipes what was just saved from memory, so the values checked below can only have come from the
  // key.
  s.options = Options{};
  s.options.WDay.clear();
  s.CurrentFile.clear();
  EXPECT_TRUE(LoadWidths(s));
  EXPECT_TRUE(LoadSettings(s));
  EXPECT_EQ(s.options.CrDataTx0, 0x123456u);
  EXPECT_EQ(s.options.lfHeight, 20);
  EXPECT_EQ(s.options.NextHeader, "#");
  EXPECT_EQ(s.options.WDay, "SuMoTuWeThFrSa");
  EXPECT_EQ(s.CurrentFile, "/tmp/some log.txt");
}

}  // namespace
}  // namespace brivo::testing
