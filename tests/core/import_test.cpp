// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "core/log/import.h"
#include "core/model/session.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

// By doubling: every test process builds the table, whose texts run to megabytes, and an
// append a character at a time takes seconds in the sanitized build.
std::string Repeat(const std::string& s, int n) {
  std::string out, piece = s;
  // Walks the bits of n from the lowest, while piece holds 1, 2, 4 and so on copies of s. For n =
  // 5 the first and third rounds append 1 and 4 copies. An n of zero or less gives an empty
  // string.
  for (; n > 0; n /= 2) {
    if (n % 2) out += piece;
    // The last round needs no further doubling. For the 6 MiB texts it would build an 8 MiB piece
    // that is then thrown away.
    if (n > 1) piece += piece;
  }
  return out;
}

// One pasted text with either the entry it becomes or the reason it is refused. The table fills
// the fields by position, so their order matters, and an accepted case leaves the last two at
// their defaults.
struct PasteCase {
  const char* label = "";
  std::string text;
  bool added = false;
  int date = 0;
  int time = kNoTime;
  std::string subject;
  int number = 0;
  std::vector<std::string> tags;
  Refusal why = Refusal::Empty;  // of a refused line
  std::string dateText = {};     // of a refused date
};

// Makes a refused case. The fields that describe an entry keep their defaults, since the test
// doesn't read them when nothing is added.
PasteCase Nothing(const char* label, std::string text, Refusal why, std::string dateText = {}) {
  PasteCase c;
  c.label = label;
  c.text = std::move(text);
  c.added = false;
  c.why = why;
  c.dateText = std::move(dateText);
  return c;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PasteCase. It prints the label because some texts run to megabytes.
void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.label; }

class PasteTest : public testing::CoreTest, public ::testing::WithParamInterface<PasteCase> {};

// A run of tabs counts as one separator, so an empty subject can't be written: "2024-03-07, tab,
// tab, 5, tab, X" gives the subject "5" and the number 0 read from "X", with no tag left. Both
// outcomes are checked here, a refusal first.
TEST_P(PasteTest, FirstLineBecomesOneEntry) {
  const PasteCase& c = GetParam();
  const Result r = ImportLine(s, c.text);
  ASSERT_EQ(r.ok(), c.added);
  if (!c.added) {
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].kind, Problem::Kind::LineRefused);
    EXPECT_EQ(r.problems[0].refusal, c.why);
    // Compares inside EXPECT_TRUE so that a failure reports only the length and not the text.
    EXPECT_TRUE(r.problems[0].dateText == c.dateText) << r.problems[0].dateText.size() << " bytes";
    EXPECT_TRUE(s.EntryList.empty());
    // One name is there from the start, the "\t" at index 0. A refused line must add none, so its
    // tags may be registered only once the whole line is accepted: the line dated 2024-02-30
    // carries "NewTag" for this check.
    EXPECT_EQ(s.TagNames.size(), 1u) << "tags registered for a rejected line";
    // A refused line leaves the log empty, so the entry checks below must not run.
    return;
  }
  ASSERT_EQ(s.EntryList.size(), 1u);
  const Entry e = s.EntryList.Get(0);
  EXPECT_EQ(e.date, c.date);
  // Times are minutes since midnight: 08:15 is 8 * 60 + 15 = 495. A date without a time gives
  // kNoTime.
  EXPECT_EQ(e.time, c.time);
  EXPECT_EQ(e.subject, c.subject);
  EXPECT_EQ(e.number, c.number);
  // A pasted entry carries the select mark, and both its intervals start at 0.
  EXPECT_EQ(e.mark, kMarkSelect);
  EXPECT_EQ(e.tagInterval, 0);
  EXPECT_EQ(e.viewInterval, 0);
  std::vector<std::string> tags;
  // An entry holds indexes into TagNames, which are turned back into names here. at() throws on an
  // index out of range, so a wrong one fails the test instead of reading past the end.
  for (int t : e.tags) tags.push_back(s.TagNames.at(static_cast<std::size_t>(t)));
  // Compared whole but reported briefly: some names are thousands of bytes.
  EXPECT_TRUE(tags == c.tags) << tags.size() << " tags, the first of " << (tags.empty() ? 0 : tags[0].size())
                              << " bytes";
  // Counts the "\t" entry plus each distinct tag. The line with tags X, Y, X registers two names,
  // so three in all.
  EXPECT_EQ(s.TagNames.size(), 1 + c.tags.size());
}

// 5000 characters whose tag "TagA" straddles character 2047: a line read only that far
// would have cut it to "Ta" and lost the tags after it.
const std::string kTagsFarOut =
    "2024-03-07\tS\t5\t" + Repeat("x", 2029) + "\tTagA\tTagB\t" + Repeat("y", 2945);

// The cases as a table: formatted, most would take a line for each field.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Clipboard, PasteTest,
    ::testing::Values(
        PasteCase{"DateSubjectNumberTags", "2024-03-07\tDentist\t120\tHealth\tTown", true,
                  20240307, kNoTime, "Dentist", 120, {"Health", "Town"}},
        PasteCase{"NoTags", "2024-03-07\tDentist\t120", true, 20240307, kNoTime, "Dentist", 120, {}},
        PasteCase{"OnlyTheFirstLine", "2024-03-07\tA\t1\tX\r\n2024-03-08\tB\t2\tY\r\n", true,
                  20240307, kNoTime, "A", 1, {"X"}},
        PasteCase{"LfOnlyLines", "2024-03-07\tA\t1\n2024-03-08\tB\t2", true, 20240307, kNoTime,
                  "A", 1, {}},
        PasteCase{"BreaksBeforeTheFirstLine", "\r\n\r\n2024-03-07\tA\t1\r\nrest", true, 20240307,
                  kNoTime, "A", 1, {}},
        PasteCase{"LeadingTabsAndRunsOfTabs", "\t\t2024-03-07\t\tA\t\t\t1\t\tX", true, 20240307,
                  kNoTime, "A", 1, {"X"}},
        PasteCase{"EmptySubjectShiftsTheTokens", "2024-03-07\t\t5\tX", true, 20240307, kNoTime, "5",
                  0, {}},
        PasteCase{"EmptySubjectNumericTag", "2024-03-07\t\t5\t42\tY", true, 20240307, kNoTime, "5",
                  42, {"Y"}},
        Nothing("EmptySubjectNoTag", "2024-03-07\t\t5", Refusal::TooFewFields),
        PasteCase{"TimeOfDay", "2024-03-07T08:15\tA\t1", true, 20240307, 495, "A", 1, {}},
        PasteCase{"SlashedWithTime", "2024/3/7 8:15\tA\t1", true, 20240307, 495, "A", 1, {}},
        PasteCase{"SameTagTwice", "2024-03-07\tA\t1\tX\tY\tX", true, 20240307, kNoTime, "A", 1,
                  {"X", "Y"}},
        PasteCase{"NumberForms", "2024-03-07\tA\t -12kg", true, 20240307, kNoTime, "A", -12, {}},
        PasteCase{"NumberPlus", "2024-03-07\tA\t+7", true, 20240307, kNoTime, "A", 7, {}},
        PasteCase{"NumberNotNumeric", "2024-03-07\tA\tabc", true, 20240307, kNoTime, "A", 0, {}},
        PasteCase{"NumberSaturatesHigh", "2024-03-07\tA\t99999999999", true, 20240307, kNoTime, "A",
                  2147483647, {}},
        PasteCase{"NumberSaturatesLow", "2024-03-07\tA\t-99999999999", true, 20240307, kNoTime, "A",
                  -2147483647 - 1, {}},
        PasteCase{"NumberAtTheLimit", "2024-03-07\tA\t-2147483648", true, 20240307, kNoTime, "A",
                  -2147483647 - 1, {}},
        PasteCase{"ControlCharactersKept", "2024-03-07\tA\x01" "B\x7f\t1\t\x1bT", true, 20240307,
                  kNoTime, "A\x01" "B\x7f", 1, {"\x1bT"}},
        PasteCase{"UnicodeText", "2024-03-07\t歯医者 😀\t3\tGesundheit\xc3\xa4", true, 20240307,
                  kNoTime, "歯医者 😀", 3, {"Gesundheit\xc3\xa4"}},
        // 31 bytes fit the date buffer, trailing text after the date is ignored.
        PasteCase{"DateTokenOf31Bytes", "2024-03-07" + std::string(21, 'z') + "\tA\t1", true,
                  20240307, kNoTime, "A", 1, {}},
        Nothing("DateTokenOf32Bytes", "2024-03-07" + std::string(22, 'z') + "\tA\t1", Refusal::BadDate,
                "2024-03-07" + std::string(22, 'z')),
        Nothing("DateOutOfRange", "2024-02-30\tA\t1\tNewTag", Refusal::BadDate, "2024-02-30"),
        Nothing("NotADate", "Dentist\t2024-03-07\t1\tNewTag", Refusal::BadDate, "Dentist"),
        Nothing("DateOnly", "2024-03-07", Refusal::TooFewFields),
        Nothing("NoNumber", "2024-03-07\tA", Refusal::TooFewFields),
        Nothing("NoNumberBeforeTheBreak", "2024-03-07\tA\r\n5", Refusal::TooFewFields),
        Nothing("EmptyText", "", Refusal::Empty),
        // Nothing but line breaks is one token, and no date.
        Nothing("OnlyLineBreaks", "\r\n\n\r", Refusal::BadDate, "\r\n\n\r"),
        Nothing("OnlyTabs", "\t\t\t", Refusal::Empty),
        Nothing("TextEndsAtNul", std::string("2024-03-07\tA\0\t1", 15), Refusal::TooFewFields),
        PasteCase{"LongSubjectKeepsTheNumber", "2024-03-07\t" + Repeat("a", 3000) + "\t5", true,
                  20240307, kNoTime, Repeat("a", 3000), 5, {}},
        PasteCase{"DateAfterThousandsOfTabs", Repeat("\t", 2040) + "2024-03-07\tA\t1", true, 20240307,
                  kNoTime, "A", 1, {}},
        PasteCase{"TagsFarIntoALongLine", kTagsFarOut, true, 20240307, kNoTime, "S", 5,
                  {Repeat("x", 2029), "TagA", "TagB", Repeat("y", 2945)}},
        PasteCase{"WideCharactersTakenWhole", "2024-03-07\tS\t5\t" + Repeat("日", 3000) + "\tT", true,
                  20240307, kNoTime, "S", 5, {Repeat("日", 3000), "T"}},
        PasteCase{"SeveralMegabytes", "2024-03-07\tS\t5\t" + Repeat("x", 6 * 1024 * 1024), true,
                  20240307, kNoTime, "S", 5, {Repeat("x", 6 * 1024 * 1024)}},
        PasteCase{"SeveralMegabytesOfLines",
                  "2024-03-07\tS\t5\tT\r\n" + Repeat("2024-03-08\tB\t2\r\n", 300000), true,
                  20240307, kNoTime, "S", 5, {"T"}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

class PasteStoreTest : public testing::CoreTest {};

TEST_F(PasteStoreTest, AppendsAfterExistingEntriesAndReusesKnownTags) {
  // Registers "Town" as tag 1, so the pasted line brings one known tag and one new one.
  testing::AddEntry(s, 20240101, "old", 0, {"Town"});

  ASSERT_TRUE(ImportLine(s, "2024-03-07\tA\t1\tHealth\tTown"));
  ASSERT_EQ(s.EntryList.size(), 2u);
  EXPECT_EQ(s.EntryList.Get(0).subject, "old");
  // The paste marks only the entry it adds, and the older one stays unmarked.
  EXPECT_EQ(s.EntryList[0].mark, kMarkNone);
  // The tags keep the order of the line and not that of their indexes: "Health" is new and becomes
  // 2, while "Town" is found again as 1.
  EXPECT_EQ(s.EntryList.Get(1).tags, (std::vector<int>{2, 1}));
  EXPECT_EQ(s.TagNames, (std::vector<std::string>{"\t", "Town", "Health"}));
  EXPECT_EQ(s.TagMap.at("Health"), 2);
}

// The line itself is valid, so the view alone causes the refusal. The same text is accepted once
// the view is a filter, which also shows that the refused attempt left nothing behind that blocks
// a later one.
TEST_F(PasteStoreTest, RefusedInTheNextView) {
  s.ViewMode = ViewKind::Next;
  const Result r = ImportLine(s, "2024-03-07\tA\t1");
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].refusal, Refusal::NextView);
  EXPECT_TRUE(s.EntryList.empty());
  s.ViewMode = ViewKind::Filter;
  EXPECT_TRUE(ImportLine(s, "2024-03-07\tA\t1"));
}

}  // namespace
}  // namespace brivo
