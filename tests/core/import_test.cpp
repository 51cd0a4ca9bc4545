#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/store.h"
#include "core/import.h"
#include "support/fakes.h"

namespace brivo {
namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct PasteCase {
  const char* label = "";
  std::optional<std::string> clipboard;
  bool added = false;
  int date = 0;
  int time = 10000;
  std::string subject;
  int number = 0;
  std::vector<std::string> tags;
};

PasteCase Nothing(const char* label, std::optional<std::string> clip) {
  PasteCase c;
  c.label = label;
  c.clipboard = std::move(clip);
  c.added = false;
  return c;
}

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.label; }

class PasteTest : public testing::CoreTest, public ::testing::WithParamInterface<PasteCase> {
 protected:
  void SetClipboard(std::optional<std::string> text) {
    clipboard_ = std::move(text);
    services.clipboardText = [this] { return clipboard_; };
  }
  std::optional<std::string> clipboard_;
};

TEST_P(PasteTest, FirstLineBecomesOneEntry) {
  const PasteCase& c = GetParam();
  SetClipboard(c.clipboard);
  ASSERT_EQ(PasteEntry(), c.added);
  if (!c.added) {
    EXPECT_TRUE(store.EntryList.empty());
    EXPECT_EQ(store.TagNames.size(), 1u) << "tags registered for a rejected line";
    return;
  }
  ASSERT_EQ(store.EntryList.size(), 1u);
  const Entry& e = store.EntryList[0];
  EXPECT_EQ(e.date, c.date);
  EXPECT_EQ(e.time, c.time);
  EXPECT_EQ(e.subject, c.subject);
  EXPECT_EQ(e.number, c.number);
  EXPECT_EQ(e.mark, 1);
  EXPECT_EQ(e.tagInterval, 0);
  EXPECT_EQ(e.viewInterval, 0);
  std::vector<std::string> tags;
  for (int t : e.tags) tags.push_back(store.TagNames.at(static_cast<std::size_t>(t)));
  // Compared whole but reported briefly: some names are thousands of bytes.
  EXPECT_TRUE(tags == c.tags) << tags.size() << " tags, the first of "
                              << (tags.empty() ? 0 : tags[0].size()) << " bytes";
  EXPECT_EQ(store.TagNames.size(), 1 + c.tags.size());
}

const std::string kLongTag = Repeat("x", 2047 - 15);  // what is left after "2024-03-07\tS\t5\t"

// The cases as a table: formatted, most would take a line for each field.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Clipboard, PasteTest,
    ::testing::Values(
        PasteCase{"DateSubjectNumberTags", "2024-03-07\tDentist\t120\tHealth\tTown", true,
                  20240307, 10000, "Dentist", 120, {"Health", "Town"}},
        PasteCase{"NoTags", "2024-03-07\tDentist\t120", true, 20240307, 10000, "Dentist", 120, {}},
        PasteCase{"OnlyTheFirstLine", "2024-03-07\tA\t1\tX\r\n2024-03-08\tB\t2\tY\r\n", true,
                  20240307, 10000, "A", 1, {"X"}},
        PasteCase{"LfOnlyLines", "2024-03-07\tA\t1\n2024-03-08\tB\t2", true, 20240307, 10000,
                  "A", 1, {}},
        PasteCase{"BreaksBeforeTheFirstLine", "\r\n\r\n2024-03-07\tA\t1\r\nrest", true, 20240307,
                  10000, "A", 1, {}},
        PasteCase{"LeadingTabsAndRunsOfTabs", "\t\t2024-03-07\t\tA\t\t\t1\t\tX", true, 20240307,
                  10000, "A", 1, {"X"}},
        PasteCase{"EmptySubjectShiftsTheTokens", "2024-03-07\t\t5\tX", true, 20240307, 10000, "5",
                  0, {}},
        PasteCase{"EmptySubjectNumericTag", "2024-03-07\t\t5\t42\tY", true, 20240307, 10000, "5",
                  42, {"Y"}},
        Nothing("EmptySubjectNoTag", "2024-03-07\t\t5"),
        PasteCase{"TimeOfDay", "2024-03-07T08:15\tA\t1", true, 20240307, 495, "A", 1, {}},
        PasteCase{"SlashedWithTime", "2024/3/7 8:15\tA\t1", true, 20240307, 495, "A", 1, {}},
        PasteCase{"SameTagTwice", "2024-03-07\tA\t1\tX\tY\tX", true, 20240307, 10000, "A", 1,
                  {"X", "Y"}},
        PasteCase{"NumberForms", "2024-03-07\tA\t -12kg", true, 20240307, 10000, "A", -12, {}},
        PasteCase{"NumberPlus", "2024-03-07\tA\t+7", true, 20240307, 10000, "A", 7, {}},
        PasteCase{"NumberNotNumeric", "2024-03-07\tA\tabc", true, 20240307, 10000, "A", 0, {}},
        PasteCase{"NumberSaturatesHigh", "2024-03-07\tA\t99999999999", true, 20240307, 10000, "A",
                  2147483647, {}},
        PasteCase{"NumberSaturatesLow", "2024-03-07\tA\t-99999999999", true, 20240307, 10000, "A",
                  -2147483647 - 1, {}},
        PasteCase{"NumberAtTheLimit", "2024-03-07\tA\t-2147483648", true, 20240307, 10000, "A",
                  -2147483647 - 1, {}},
        PasteCase{"ControlCharactersKept", "2024-03-07\tA\x01" "B\x7f\t1\t\x1bT", true, 20240307,
                  10000, "A\x01" "B\x7f", 1, {"\x1bT"}},
        PasteCase{"UnicodeText", "2024-03-07\t歯医者 😀\t3\tGesundheit\xc3\xa4", true, 20240307,
                  10000, "歯医者 😀", 3, {"Gesundheit\xc3\xa4"}},
        // 31 bytes fit the date buffer, trailing text after the date is ignored.
        PasteCase{"DateTokenOf31Bytes", "2024-03-07" + std::string(21, 'z') + "\tA\t1", true,
                  20240307, 10000, "A", 1, {}},
        Nothing("DateTokenOf32Bytes", "2024-03-07" + std::string(22, 'z') + "\tA\t1"),
        Nothing("DateOutOfRange", "2024-02-30\tA\t1\tNewTag"),
        Nothing("NotADate", "Dentist\t2024-03-07\t1\tNewTag"),
        Nothing("DateOnly", "2024-03-07"),
        Nothing("NoNumber", "2024-03-07\tA"),
        Nothing("NoNumberBeforeTheBreak", "2024-03-07\tA\r\n5"),
        Nothing("EmptyText", ""),
        Nothing("NoText", std::nullopt),
        Nothing("OnlyLineBreaks", "\r\n\n\r"),
        Nothing("OnlyTabs", "\t\t\t"),
        Nothing("TextEndsAtNul", std::string("2024-03-07\tA\0\t1", 15)),
        // The cut comes before the split: the number never arrives.
        Nothing("LongSubjectLosesTheNumber", "2024-03-07\t" + Repeat("a", 3000) + "\t5"),
        PasteCase{"LongLineIsCutAfter2047Characters", "2024-03-07\tS\t5\t" + Repeat("x", 3000),
                  true, 20240307, 10000, "S", 5, {kLongTag}},
        PasteCase{"CutCountsCharactersNotBytes", "2024-03-07\tS\t5\t" + Repeat("日", 3000), true,
                  20240307, 10000, "S", 5, {Repeat("日", 2047 - 15)}},
        PasteCase{"SeveralMegabytes", "2024-03-07\tS\t5\t" + Repeat("x", 6 * 1024 * 1024), true,
                  20240307, 10000, "S", 5, {kLongTag}},
        PasteCase{"SeveralMegabytesOfLines",
                  "2024-03-07\tS\t5\tT\r\n" + Repeat("2024-03-08\tB\t2\r\n", 300000), true,
                  20240307, 10000, "S", 5, {"T"}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

class PasteStoreTest : public testing::CoreTest {
 protected:
  void SetClipboard(std::string text) {
    services.clipboardText = [text] { return std::optional<std::string>(text); };
  }
};

TEST_F(PasteStoreTest, AppendsAfterExistingEntriesAndReusesKnownTags) {
  Entry old;
  old.date = 20240101;
  old.subject = "old";
  old.tags = {FindOrAddTag("Town")};
  AppendEntry(old);

  SetClipboard("2024-03-07\tA\t1\tHealth\tTown");
  ASSERT_TRUE(PasteEntry());
  ASSERT_EQ(store.EntryList.size(), 2u);
  EXPECT_EQ(store.EntryList[0].subject, "old");
  EXPECT_EQ(store.EntryList[0].mark, 0);
  EXPECT_EQ(store.EntryList[1].tags, (std::vector<int>{2, 1}));
  EXPECT_EQ(store.TagNames, (std::vector<std::string>{"\t", "Town", "Health"}));
  EXPECT_EQ(store.TagMap.at("Health"), 2);
}

TEST_F(PasteStoreTest, RefusedInTheNextView) {
  store.ViewMode = kViewNext;
  SetClipboard("2024-03-07\tA\t1");
  EXPECT_FALSE(PasteEntry());
  EXPECT_TRUE(store.EntryList.empty());
  store.ViewMode = kViewFilter;
  EXPECT_TRUE(PasteEntry());
}

TEST_F(PasteStoreTest, NoClipboardHookAddsNothing) {
  services.clipboardText = nullptr;
  EXPECT_FALSE(PasteEntry());
  EXPECT_TRUE(store.EntryList.empty());
}

}  // namespace
}  // namespace brivo
