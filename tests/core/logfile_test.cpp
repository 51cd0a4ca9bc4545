// SPDX-License-Identifier: MIT
#include "core/log/logfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "core/base/calendar.h"
#include "core/file/safefile_hooks.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/settings.h"
#include "support/asked.h"
#include "support/fakes.h"
#include "support/logbuilder.h"
#include "support/sscanfdate.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;

// A literal's bytes, NULs included.
template <std::size_t N>
std::string Bytes(const char (&s)[N]) {
  // N counts the literal's closing NUL, which is left off. The length is passed because a plain
  // conversion would stop at the first NUL: "a\0b" has N = 4 and gives 3 bytes.
  return std::string(s, N - 1);
}

// ---------------------------------------------------------------------------------------
// ParseDateText

struct DateCase {
  const char* name;
  const char* text;
  // -7 means that the parser must leave the caller's date as it was.
  int date;
  int time;
  bool result;
};
void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }

class ParseDateTextTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDateTextTest, ReadsLikeSscanf) {
  const DateCase& c = GetParam();
  // The value -7 cannot come from a parse, so it shows which outputs were left alone. Text in no
  // known form, such as "yesterday", leaves date and day but still sets time to kNoTime. A known
  // form with an impossible date, such as 2024-02-30, sets 20010101 and returns false.
  int date = -7, time = -7, day = -7;
  EXPECT_EQ(ParseDateText(c.text, date, time, day), c.result);
  EXPECT_EQ(date, c.date);
  EXPECT_EQ(time, c.time);
  // day must change together with date or not at all.
  EXPECT_EQ(day, c.date == -7 ? -7 : DayNumberOfKey(c.date));
}

// Time is in minutes after midnight: 08:15 is 8 * 60 + 15 = 495. A time that is cut short or out
// of range costs the time and not the date, and the result stays true. In "07.03.2024" the fields
// are read as year 7, month 3, day 2024, which is no date, so the default is used.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseDateTextTest,
    ::testing::Values(DateCase{"IsoWithTime", "2024-03-07T08:15", 20240307, 495, true},
                      DateCase{"HyphenBlankTime", "2024-03-07 08:15", 20240307, 495, true},
                      DateCase{"SlashesUnpadded", "2024/3/7 8:15", 20240307, 495, true},
                      DateCase{"DotsHaveNoTime", "2024.03.07 08:15", 20240307, kNoTime, true},
                      DateCase{"TOnlyWithHyphens", "2024/03/07T08:15", 20240307, kNoTime, true},
                      DateCase{"BadTimeKeepsDate", "2024-03-07 25:10", 20240307, kNoTime, true},
                      DateCase{"TrailingTextIgnored", "2024-03-07 08:15:59", 20240307, 495, true},
                      DateCase{"BadDayFallsBack", "2024-02-30", 20010101, kNoTime, false},
                      DateCase{"DayFirstIsYearSeven", "07.03.2024", 20010101, kNoTime, false},
                      DateCase{"YearZero", "0-01-01", 20010101, kNoTime, false},
                      DateCase{"LeadingWhiteSpace", " \t2024-3-7", 20240307, kNoTime, true},
                      DateCase{"BlankMatchesAnyRun", "2024-03-07 \t 8:05", 20240307, 485, true},
                      DateCase{"SignedFields", "+2024-+3-+7", 20240307, kNoTime, true},
                      DateCase{"MinuteMissing", "2024-03-07 08:", 20240307, kNoTime, true},
                      // A wrapped 32-bit conversion would read this year as 2024.
                      DateCase{"HugeYearSaturates", "4294969320-03-07", 20010101, kNoTime, false},
                      DateCase{"HugeHourSaturates", "2024-03-07 4294967304:00", 20240307, kNoTime, true},
                      DateCase{"NoFormLeavesDate", "yesterday", -7, kNoTime, false},
                      DateCase{"EmptyText", "", -7, kNoTime, false},
                      DateCase{"SignWithoutDigits", "-/3/7", -7, kNoTime, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseDateTextTest, AgreesWithSscanfOnRandomTexts) {
  // Digits are repeated to make them likelier than separators, so that more of the random texts
  // come close to a date.
  static const char kAlphabet[] = "0123456789012345678900112-/.T: \t+-\n";
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int n = 0; n < 200000; ++n) {
    std::string text;
    // Odd n gives free text of 0 to 21 characters. Even n gives a written form: with a time when n
    // is divisible by 4, without one otherwise.
    if (n % 2) {
      const int length = static_cast<int>(random() % 22);
      for (int i = 0; i < length; ++i) text += kAlphabet[random() % (sizeof kAlphabet - 1)];
    } else {  // the written forms, digits at random, sometimes one byte changed
      text = n % 4 ? "dddd-dd-dd" : "dddd-dd-ddTdd:dd";
      for (char& c : text)
        if (c == 'd') c = static_cast<char>('0' + random() % 10);
      // About a third of the written forms get one byte replaced, possibly by the same one, to
      // reach texts that are almost right.
      if (random() % 3 == 0) text[random() % text.size()] = kAlphabet[random() % (sizeof kAlphabet - 1)];
    }
    int run = 0, longest = 0;  // keep every number inside int for the C library
    // run grows on a digit and falls back to 0 on anything else, and longest keeps its peak:
    // "12-345" gives 3.
    for (char c : text) longest = std::max(longest, run = (c >= '0' && c <= '9') ? run + 1 : 0);
    // Converting a number too large for int is undefined in sscanf. Nine digits reach 999999999 at
    // most and fit; ten might not. Larger numbers are left to the table above.
    if (longest > 9) continue;
    // Both sides start from the same zeros, so an output that just one of them leaves untouched
    // shows up as a difference, unless the other wrote 0.
    int date = 0, time = 0, day = 0, wantDate = 0, wantTime = 0, wantDay = 0;
    const bool got = ParseDateText(text.c_str(), date, time, day);
    const bool want = testing::SscanfDate(text.c_str(), wantDate, wantTime, wantDay);
    ASSERT_EQ(got, want) << '"' << text << '"';
    ASSERT_EQ(date, wantDate) << '"' << text << '"';
    ASSERT_EQ(time, wantTime) << '"' << text << '"';
    ASSERT_EQ(day, wantDay) << '"' << text << '"';
  }
}

// ---------------------------------------------------------------------------------------
// Loading and saving

class LogFileTest : public testing::CoreTest {
 protected:
  fs::path Path(const std::string& name = "log.txt") { return TempDir() / name; }

  void Load(const std::string& bytes) { LoadLogBytes(s, bytes); }

  // Saves the whole log through the safe file and returns the file's bytes, which must be
  // the log's bytes.
  std::string Save() {
    // Taken before the save, so the file is compared with the log as it stood then.
    const std::string bytes = LogBytes(s);
    // The last argument asks for the view alone; false writes the whole log.
    EXPECT_TRUE(SaveLogFile(s, Path("saved.txt").string(), false));
    const std::string saved = ReadFile(Path("saved.txt"));
    EXPECT_EQ(saved, bytes);
    return saved;
  }

  // One entry as "date time 'subject' number [tags] interval", for readable comparisons.
  std::string Describe(const Entry& e) {
    std::ostringstream out;
    // An entry without a time prints 10000 in its place, so a plain line reads "20240307 10000 'A'
    // 5 [] -1".
    out << e.date << ' ' << e.time << " '" << e.subject << "' " << e.number << " [";
    for (std::size_t i = 0; i < e.tags.size(); ++i) out << (i ? "," : "") << s.TagNames.at(e.tags[i]);
    out << "] " << e.tagInterval;
    return out.str();
  }

  // Besides describing the entries it checks on each that day agrees with date and that no mark is
  // set, so the tests that call it need not do so.
  std::vector<std::string> Loaded() {
    std::vector<std::string> out;
    for (const Entry& e : testing::Entries(s)) {
      EXPECT_EQ(e.day, DayNumberOfKey(e.date));
      EXPECT_EQ(e.mark, kMarkNone);
      out.push_back(Describe(e));
    }
    return out;
  }
};

using Lines = std::vector<std::string>;

struct LoadCase {
  const char* name;
  std::string bytes;
  Lines entries;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadTest : public LogFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, ReadsEntries) {
  Load(GetParam().bytes);
  EXPECT_EQ(Loaded(), GetParam().entries);
}

// Unlike a paste, a file line keeps an empty subject as a field of its own: in "2024-03-07\t\t5"
// the number is 5. Just the CR before a line's LF, or at the end of the text, belongs to the
// break, so "X\r\r\n" gives the tag "X\r". Numbers stop at the limits of int instead of wrapping:
// -4294967296 becomes -2147483648, where its low 32 bits would give 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, LoadTest,
    ::testing::Values(
        LoadCase{"LeadingTabsSkipped", "\t\t2024-03-07\tA\t5\r\n", {"20240307 10000 'A' 5 [] -1"}},
        LoadCase{"EmptyFieldsSkippedAsTags", "2024-03-07\t\t5\tX\t\tY\r\n", {"20240307 10000 '' 5 [X,Y] -1"}},
        LoadCase{"RepeatedTagOnce", "2024-03-07T08:15\tA\t1\tX\tX\r\n", {"20240307 495 'A' 1 [X] -1"}},
        LoadCase{"BlankLinesAddNothing", "\r\n\n\t\t\r\n2024-03-07\r\n\t\n", {"20240307 10000 '' 0 [] -1"}},
        LoadCase{"LastLineWithoutBreak",
                 "2024-03-07\tA\t1\r\n2024-03-08\tB\t2\tX",
                 {"20240307 10000 'A' 1 [] -1", "20240308 10000 'B' 2 [X] -1"}},
        LoadCase{"LastLineEndingInCr", "2024-03-08\tB\t2\tX\r", {"20240308 10000 'B' 2 [X] -1"}},
        // Day 100 is 0001-04-10: the first line's second tag counts for the second line.
        LoadCase{"IntervalToLatestLineWithTag",
                 "1-04-10\ta\t0\tX\tY\n1-04-13\tb\t0\tY\n1-04-20\tc\t0\tX\n",
                 {"10410 10000 'a' 0 [X,Y] -1", "10413 10000 'b' 0 [Y] 3", "10420 10000 'c' 0 [X] 10"}},
        LoadCase{"UnknownDateFormLoadsAsDefault",
                 "soon\tA\t1\n2024-02-30T10:00\tB\t2\n",
                 {"20010101 10000 'A' 1 [] -1", "20010101 10000 'B' 2 [] -1"}},
        LoadCase{
            "NumbersLikeAtoi",
            "2024-03-07\ta\t 12kg\n2024-03-07\tb\tabc\n2024-03-07\tc\t-7\n",
            {"20240307 10000 'a' 12 [] -1", "20240307 10000 'b' 0 [] -1", "20240307 10000 'c' -7 [] -1"}},
        LoadCase{"NumbersSaturate",
                 "2024-03-07\ta\t99999999999\n2024-03-07\tb\t-4294967296\n",
                 {"20240307 10000 'a' 2147483647 [] -1", "20240307 10000 'b' -2147483648 [] -1"}},
        LoadCase{"LoneCrIsText", "2024-03-07\ta\rb\t1\tX\r\r\n", {"20240307 10000 'a\rb' 1 [X\r] -1"}},
        LoadCase{"BomSkippedOnlyAtStart",
                 "\xEF\xBB\xBF"
                 "2024-03-07\t\xEF\xBB\xBFx\t1\n",
                 {"20240307 10000 '\xEF\xBB\xBFx' 1 [] -1"}},
        // As in a C string, the time after the NUL is not read.
        LoadCase{"NulEndsTheDate", Bytes("2024-03-07\0T08:15\ta\t1\n"), {"20240307 10000 'a' 1 [] -1"}},
        // Names alike at their ends, or one the start of another, are different tags.
        LoadCase{
            "TagsAlikeAtTheirEndsStayApart",
            "2024-03-07\ta\t1\tabcdefgh1ijklmnop\tabcdefgh2ijklmnop\tabcdefghijklmnop\tabcdefghijklmno\n"
            "2024-03-07\tb\t2\tabcde\tabXde\tabcd\tab\taX\ta\n",
            {"20240307 10000 'a' 1 [abcdefgh1ijklmnop,abcdefgh2ijklmnop,abcdefghijklmnop,abcdefghijklmno] -1",
             "20240307 10000 'b' 2 [abcde,abXde,abcd,ab,aX,a] -1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines in a row that share a date's first bytes read each as it would alone, whatever
// form, time or fault the line before had.
TEST_F(LogFileTest, LinesInARowReadTheirDatesAsAlone) {
  // Neighbours differ in one respect at a time, such as a good time after none or a bad day after
  // a good one, so anything carried over from the line before would show.
  const std::vector<std::string> fields = {
      "2024-03-07",       "2024-03-07T08:15", "2024-03-07T25:61", "2024-03-07 08:15", "2024-03-07T8:15",
      "2024-03-07x",      "2024-03-07",       "2024-02-30",       "2024-02-30T10:00", "2024-03-07T23:59",
      "2024-03-07T0a:15", "2024-03-0",        "2024-03-07",       "2024/03/07 08:15", "2024-03-07T08:15",
      "2024-03-07 ",      "0000-03-07",       "0000-03-07T01:00", "2024-03-07",       "2024-03-07T08-15",
  };
  std::string all;
  std::vector<std::string> alone;
  int lossy = 0, undated = 0;
  for (const std::string& f : fields) {
    all += f + "\tx\t1\n";
    // These lines have no tags on purpose: an interval depends on earlier lines with the tag, and
    // an entry could then differ between the two loads for a good reason.
    Load(f + "\tx\t1\n");
    alone.push_back(Loaded().at(0));
    // The counters describe one load, so the sum over the single lines must equal what the joint
    // load reports.
    lossy += s.file.lossyLines;
    undated += s.file.undatedLines;
  }
  Load(all);
  EXPECT_EQ(Loaded(), alone);
  EXPECT_EQ(s.file.lossyLines, lossy);
  EXPECT_EQ(s.file.undatedLines, undated);
}

TEST_F(LogFileTest, LoadReplacesTheLogAndNamesTagsInFileOrder) {
  testing::AddEntry(s, 20200101, "old", 1, {"Old"});
  s.CurrentFile = "current.txt";
  Load("2024-03-07\ta\t1\tZed\tAlpha\n2024-03-08\tb\t2\tAlpha\tMid\n");
  EXPECT_EQ(s.CurrentFile, "current.txt");  // bytes come from no file
  // Numbers go by first appearance in the file, after the tab at 0. Old is gone, as its entry is.
  EXPECT_EQ(s.TagNames, (std::vector<std::string>{"\t", "Zed", "Alpha", "Mid"}));
  // The map runs in name order while its values follow the file, which is why Zed comes last here
  // with number 1.
  std::vector<std::pair<std::string, int>> map(s.TagMap.begin(), s.TagMap.end());
  EXPECT_EQ(map, (std::vector<std::pair<std::string, int>>{{"\t", 0}, {"Alpha", 2}, {"Mid", 3}, {"Zed", 1}}));
  EXPECT_EQ(s.EntryList.size(), 2u);
}

// Far more names than a log usually has: each line still gets back its own.
TEST_F(LogFileTest, ManyTagNamesKeepTheirLines) {
  constexpr int kNames = 1000;
  std::string bytes;
  for (int i = 0; i < kNames; ++i)
    bytes += "2024-03-07\tx\t0\ttag" + std::to_string(i) + "\ttag" + std::to_string(kNames - 1 - i) + "\n";
  Load(bytes);
  ASSERT_EQ(s.EntryList.size(), static_cast<std::size_t>(kNames));
  EXPECT_EQ(s.TagNames.size(), static_cast<std::size_t>(kNames + 1));
  for (int i = 0; i < kNames; ++i) {
    const Entry e = s.EntryList.Get(static_cast<std::size_t>(i));
    ASSERT_EQ(e.tags.size(), 2u);
    EXPECT_EQ(s.TagNames.at(e.tags.front()), "tag" + std::to_string(i));
    EXPECT_EQ(s.TagNames.at(e.tags.back()), "tag" + std::to_string(kNames - 1 - i));
  }
}

TEST_F(LogFileTest, FileLoadSetsTheCurrentFile) {
  testing::AddEntry(s, 20200101, "old", 1, {"Old"});
  WriteFile(Path(), "2024-03-07\ta\t1\tX\r\n");
  ASSERT_TRUE(LoadLogFile(s, Path().string()));
  EXPECT_EQ(s.CurrentFile, Path().string());
  EXPECT_EQ(Loaded(), Lines{"20240307 10000 'a' 1 [X] -1"});
}

TEST_F(LogFileTest, LoadFailureSaysCantOpenAndKeepsTheLog) {
  testing::AddEntry(s, 20200101, "kept", 1, {"Old"});
  s.CurrentFile = "current.txt";
  const std::string missing = Path("missing.txt").string();
  const std::string folder = TempDir().string();
  for (const auto& [path, text] :
       {std::pair{missing, "Can't open '" + missing + "': there is no such file."},
        std::pair{folder, "Can't open '" + folder + "': it is not a regular file."}}) {
    SCOPED_TRACE(path);
    const Result r = LoadLogFile(s, path);
    testing::ExpectTold(Messages(r), {testing::ErrorMessage(text)});
    EXPECT_EQ(s.CurrentFile, "current.txt");
    EXPECT_EQ(Loaded(), Lines{"20200101 10000 'kept' 1 [Old] 0"});
  }
}

TEST_F(LogFileTest, SaveWritesTheLineFormat) {
  // 495 is written as T08:15.
  testing::AddEntry(s, 20240307, "Dentist", 120, {"Health", "Town"}, 495);
  testing::AddEntry(s, 20240308, "", 0);
  // Time 0 is midnight and is written as T00:00; it must not be taken for a missing time.
  testing::AddEntry(s, 20240309, "midnight", -5, {}, 0);
  // A day ends at minute 1439, so 1440 is no time and none is written. The key 330105 is year 33,
  // which is written without leading zeros.
  testing::AddEntry(s, 330105, "year 33", 7, {}, 1440);
  // Tabs and line breaks separate fields and lines, so inside a subject or tag they are saved as
  // blanks. Otherwise the text would load back as several fields.
  testing::AddEntry(s, 20240310, "tab\there\nand line", 1, {"x\ty"}, 1439);
  Entry odd = testing::MakeEntry(20240311, "odd tags", 2, testing::TagsOf(s, {"Health"}));
  s.TagNames.push_back("");  // a tag whose name was emptied
  // Holds the reserved tab, the emptied name, Health and a number past the end; just Health may
  // reach the file. The list is built before the assignment, so odd.tags[0] still reads the old
  // value.
  odd.tags = {0, static_cast<int>(s.TagNames.size()) - 1, odd.tags[0], 999};
  s.AppendEntry(odd);
  EXPECT_EQ(Save(),
            "2024-03-07T08:15\tDentist\t120\tHealth\tTown\r\n"
            "2024-03-08\t\t0\r\n"
            "2024-03-09T00:00\tmidnight\t-5\r\n"
            "33-01-05\tyear 33\t7\r\n"
            "2024-03-10T23:59\ttab here and line\t1\tx y\r\n"
            "2024-03-11\todd tags\t2\tHealth\r\n");
}

TEST_F(LogFileTest, SavedFileLoadsAndSavesBackByteForByte) {
  const fs::path fixture = TestData() / "log" / "saved.txt";
  const std::string original = ReadFile(fixture);
  // With an empty fixture the comparison below would pass without testing anything.
  ASSERT_FALSE(original.empty());
  Load(original);
  EXPECT_EQ(LogBytes(s), original);
}

TEST_F(LogFileTest, MessyFileKeepsItsLinesAndEachChangedEntryTakesTheCanonicalForm) {
  const fs::path data = TestData() / "log";
  const std::string messy = ReadFile(data / "messy.txt");
  Load(messy);
  // Every line that holds an entry comes back as it was, in its place; the empty line and
  // the line of TABs hold none.
  std::string kept = messy;
  kept.erase(kept.find("\n\n\t\t\n"), 4);
  EXPECT_EQ(LogBytes(s), kept);
  s.file.form = FileForm{};  // as if every entry had been changed
  EXPECT_EQ(LogBytes(s), ReadFile(data / "messy.saved.txt"));
}

TEST_F(LogFileTest, EmptyLogSavesAnEmptyFileButNoViewFile) {
  WriteFile(Path("saved.txt"), "2024-03-07\tdeleted\t1\r\n");
  EXPECT_EQ(Save(), "");

  WriteFile(Path("view.txt"), "old\r\n");
  for (const ViewKind mode : {ViewKind::Filter, ViewKind::All}) {
    s.ViewMode = mode;
    const Result r = SaveLogFile(s, Path("view.txt").string(), true);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].kind, Problem::Kind::FileSaveError);
  }
  EXPECT_EQ(ReadFile(Path("view.txt")), "old\r\n");
}

TEST_F(LogFileTest, ViewOnlySaveWritesTheViewRowsAndMarkedEntries) {
  for (int i = 0; i < 5; ++i) testing::AddEntry(s, 20240301 + i, "e" + std::to_string(i), i);
  s.EntryList[3].mark = kMarkSelect;  // the entry the next refresh selects
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = {0, 2};
  const std::string view = Path("view.txt").string();
  ASSERT_TRUE(SaveLogFile(s, view, true));
  EXPECT_EQ(ReadFile(view), "2024-03-01\te0\t0\r\n2024-03-03\te2\t2\r\n2024-03-04\te3\t3\r\n");
  std::vector<int> marks;
  for (const Entry& e : testing::Entries(s)) marks.push_back(e.mark);
  EXPECT_EQ(marks, (std::vector<int>{0, 0, 0, 1, 0}));

  s.ViewIndex.clear();  // an empty view writes nothing
  EXPECT_TRUE(SaveLogFile(s, view, true).Has(Problem::Kind::FileSaveError));
  EXPECT_EQ(ReadFile(view), "2024-03-01\te0\t0\r\n2024-03-03\te2\t2\r\n2024-03-04\te3\t3\r\n");

  s.ViewMode = ViewKind::All;  // no view active: everything
  ASSERT_TRUE(SaveLogFile(s, view, true));
  EXPECT_EQ(ReadFile(view), Save());
}

// A long log is written in blocks formed side by side: every line in its place, a stray
// TAB or LF cleaned in whatever block it falls, a view's entries only, a failed write
// reported whatever block it hits.
TEST_F(LogFileTest, ALongLogIsWrittenInOrderAcrossItsBlocks) {
  std::string whole, view;
  for (int i = 0; i < 50000; ++i) {
    const bool stray = i == 7 || i == 16384 || i == 49999;
    testing::AddEntry(s, 20000101 + i / 300 * 10000 + i % 12 * 100 + 1,
                      stray ? "a\tb\nc" : "e" + std::to_string(i), i, {i % 3 == 0 ? "three" : "other"});
    const std::string line = LineOf(s.View(static_cast<std::size_t>(i)), s.TagNames) + "\r\n";
    whole += line;
    if (i % 5 == 0) view += line;
    if (i % 5 == 0) s.ViewIndex.push_back(i);
  }
  EXPECT_NE(whole.find("\ta b c\t"), std::string::npos);
  EXPECT_EQ(Save(), whole);
  s.ViewMode = ViewKind::Filter;
  ASSERT_TRUE(SaveLogFile(s, Path("view.txt").string(), true));
  EXPECT_EQ(ReadFile(Path("view.txt")), view);
  s.ViewMode = ViewKind::All;
  int writes = 0;
  safeFileFault = [&writes](SafeFileStep step) {
    return SafeFileFault{step == SafeFileStep::Write && ++writes == 3 ? 28 : 0};
  };
  EXPECT_TRUE(SaveLogFile(s, Path("saved.txt").string(), false).Has(Problem::Kind::CantCreate));
  safeFileFault = nullptr;
  EXPECT_EQ(ReadFile(Path("saved.txt")), whole);
}

TEST_F(LogFileTest, SaveFailureShowsTheErrorNumber) {
  testing::AddEntry(s, 20240307, "a", 1);
  WriteFile(Path("saved.txt"), "old");
  safeFileFault = [](SafeFileStep s) { return SafeFileFault{s == SafeFileStep::Write ? 28 : 0}; };
  const Result r = SaveLogFile(s, Path("saved.txt").string(), false);
  safeFileFault = nullptr;
  const std::string saved = Path("saved.txt").string();
  testing::ExpectTold(Messages(r), {testing::ErrorMessage("Can't create " + saved + " .(28)")});
  EXPECT_EQ(ReadFile(Path("saved.txt")), "old");
}

// A file of one endless line (2 GB of NUL bytes, sparse on disk) is refused after reading
// the longest line a log may have, not after taking memory for all of it; a line just under
// the limit still reads.
TEST_F(LogFileTest, ALineLongerThanTheLimitIsRefusedUnread) {
  const fs::path sparse = Path("sparse.txt");
  { std::ofstream out(sparse, std::ios::binary); }
  fs::resize_file(sparse, std::uintmax_t{2} << 30);
  testing::AddEntry(s, 20240301, "kept", 1);
  const Result r = LoadLogFile(s, sparse.string());
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].kind, Problem::Kind::LineTooLong);
  EXPECT_EQ(Messages(r)[0].text, "Can't open '" + sparse.string() +
                                     "': it has a line longer than 16 MiB, more than a log line may hold.");
  EXPECT_EQ(s.EntryList.size(), 1u);  // the log in memory stays

  const std::string subject(kMaxLineBytes - 64, 's');
  WriteFile(Path("long.txt"), "2024-03-07\t" + subject + "\t1\r\n2024-03-08\tB\t2\r\n");
  ASSERT_TRUE(LoadLogFile(s, Path("long.txt").string()));
  EXPECT_EQ(s.EntryList.size(), 2u);
  EXPECT_EQ(s.EntryList.Get(0).subject, subject);
}

// A read tells its progress before each block, and a read stopped after its first block
// fails as Cancelled with the log in memory as it was; the same read unstopped reads all.
TEST_F(LogFileTest, AReadTellsItsProgressAndStopsWhenTold) {
  std::string text;
  while (text.size() < (std::size_t{5} << 19)) text += "2024-03-07\tSome subject of a line\t1\tx\r\n";
  WriteFile(Path("big.txt"), text);
  testing::AddEntry(s, 20240301, "kept", 1);
  const std::string old = s.CurrentFile;
  std::vector<std::uint64_t> told;
  const Result stopped =
      LoadLogFile(s, Path("big.txt").string(), [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_EQ(total, text.size());
        told.push_back(done);
        return done == 0;
      });
  ASSERT_EQ(stopped.problems.size(), 1u);
  EXPECT_EQ(stopped.problems[0].kind, Problem::Kind::Cancelled);
  EXPECT_TRUE(Messages(stopped).empty());
  EXPECT_EQ(CliText(stopped), "");
  EXPECT_EQ(told, (std::vector<std::uint64_t>{0, std::uint64_t{1} << 20}));
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList.Get(0).subject, "kept");
  EXPECT_EQ(s.CurrentFile, old);

  told.clear();
  ASSERT_TRUE(LoadLogFile(s, Path("big.txt").string(), [&](std::uint64_t done, std::uint64_t) {
    told.push_back(done);
    return true;
  }));
  // Before each of three blocks of about 1 MiB, and once all is read.
  ASSERT_EQ(told.size(), 4u);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_EQ(told.back(), text.size());
  EXPECT_EQ(s.EntryList.size(), static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
}

// The order of a file not in date order is kept up to 100,000 lines; a longer file is saved
// in date order, its lines each as they were read.
TEST_F(LogFileTest, ALongFileOutOfOrderIsSavedInDateOrder) {
  for (const int lines : {100000, 100001}) {
    SCOPED_TRACE(lines);
    std::string bytes = "2024-12-31\tLast\t1\n";  // first in the file, last by date
    std::string sorted;
    for (int i = 1; i < lines; ++i) sorted += "2024-01-01\tDay " + std::to_string(i) + "\t1\n";
    bytes += sorted;
    Load(bytes);
    SortByDate(s);
    EXPECT_EQ(LogBytes(s), lines <= 100000 ? bytes : sorted + "2024-12-31\tLast\t1\n");
  }
}

TEST_F(LogFileTest, LongFieldsAreNotCut) {
  const std::string subject(5000, 's'), tag(3000, 't');
  const std::string line = "2024-03-07\t" + subject + "\t" + std::string(2000, '0') + "42\t" + tag + "\r\n";
  Load(line);
  ASSERT_EQ(s.EntryList.size(), 1u);
  EXPECT_EQ(s.EntryList.Get(0).subject, subject);
  EXPECT_EQ(s.EntryList[0].number, 42);
  EXPECT_EQ(s.TagNames.at(1), tag);
  EXPECT_EQ(LogBytes(s), line);  // as read: the number's zeros too
}

// Files no editor should produce: each loads to a defined log, and saving it and loading
// the result gives the same log, saved to the same bytes again. Read from a file and saved
// to one, each gives what its bytes give.
struct HostileCase {
  const char* name;
  // A function and not a string, so that listing the tests does not build the 10 MB line; the
  // bytes are made when a test asks for them.
  std::string (*bytes)();
  std::size_t entries;  // kAny: not checked
};
// The largest size_t, which no real log can reach as a count of entries.
constexpr std::size_t kAny = static_cast<std::size_t>(-1);
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileFileTest : public LogFileTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFileTest, LoadsAndLosesNothingOnResave) {
  const std::string bytes = GetParam().bytes();
  Load(bytes);
  if (GetParam().entries != kAny) {
    EXPECT_EQ(s.EntryList.size(), GetParam().entries);
  }
  // The first load may repair or replace what it cannot read. From then on nothing may change, so
  // this result is the yardstick for the second load.
  const Lines first = Loaded();
  // A copy, since the next Load replaces the session's names.
  const std::vector<std::string> names = s.TagNames;
  const std::string saved = LogBytes(s);

  Load(saved);
  EXPECT_EQ(Loaded(), first);
  EXPECT_EQ(s.TagNames, names);
  EXPECT_EQ(LogBytes(s), saved);
}

// The file is read a block at a time: lines, CR LF pairs and fields cross block ends.
TEST_P(HostileFileTest, FileLoadAndSaveGiveWhatTheBytesGive) {
  const std::string bytes = GetParam().bytes();
  Load(bytes);
  const Lines fromBytes = Loaded();
  const std::vector<std::string> names = s.TagNames;

  // Starts from an empty session, so that nothing left by the load from bytes can make the load
  // from the file look right.
  s = Session{};
  WriteFile(Path(), bytes);
  ASSERT_TRUE(LoadLogFile(s, Path().string()));
  EXPECT_EQ(Loaded(), fromBytes);
  EXPECT_EQ(s.TagNames, names);
  Save();  // the file holds the log's bytes
}

std::string RandomBytes() {
  // The fixed seed keeps these 65536 bytes the same on each run.
  std::mt19937 random(1);
  std::string s(1 << 16, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

// Several read blocks of short lines, then long ones: lines, CR LF pairs and fields
// cross block ends, and the log outgrows what its first block suggested.
std::string MixedLines() {
  std::string s;
  for (int i = 0; i < 60000; ++i) {
    // Subjects are 0 to 6 characters long in the first 40000 lines and 100 to 400 after that.
    // Since the line lengths vary, block ends fall at different places within a line.
    const int length = i < 40000 ? i % 7 : 100 + i % 301;
    // Every third line ends in a bare LF and the others in CR LF, so both kinds of break are mixed
    // throughout.
    s += "2024-03-07T10:0" + std::to_string(i % 10) + "\t" + std::string(length, 'a' + i % 26) + "\t" +
         std::to_string(i) + "\tt" + std::to_string(i % 97) + (i % 3 ? "\r\n" : "\n");
  }
  return s;
}

// A line that holds nothing but a NUL is not blank and counts as an entry, which makes 2 for
// NulBytes. LoneCrs has no LF at all and is a single line. Lines of tabs, or a file with just the
// byte order mark, give no entry.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileFileTest,
    ::testing::Values(HostileCase{"NulBytes", [] { return Bytes("2024-03-07\ta\0b\t1\tt\0g\r\n\0\r\n"); }, 2},
                      HostileCase{"TenMegabyteLine",
                                  [] {
                                    return "2024-03-07\t" + std::string(10 << 20, 'x') +
                                           "\t1\tX\r\n2024-03-08\tb\t2\tX\r\n";
                                  },
                                  2},
                      HostileCase{"LoneCrs", [] { return std::string("2024-03-07\r\t\ra\r\t1\r\r\r"); }, 1},
                      HostileCase{
                          "InvalidUtf8",
                          [] { return std::string("2024-03-07\t\xff\xfe\xc3(\x80\t1\t\xe2\x82\r\n"); }, 1},
                      HostileCase{"Bom",
                                  [] {
                                    return std::string(
                                        "\xEF\xBB\xBF"
                                        "2024-03-07T10:00\tb\t1\r\n");
                                  },
                                  1},
                      HostileCase{"OnlyTabs", [] { return std::string("\t\t\t\r\n\t\n\t"); }, 0},
                      HostileCase{"Empty", [] { return std::string(); }, 0},
                      HostileCase{"OnlyABom", [] { return std::string("\xEF\xBB\xBF"); }, 0},
                      HostileCase{"RandomBinary", RandomBytes, kAny},
                      HostileCase{"ManyBlocksOfMixedLines", MixedLines, 60000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFileTest, HostileFilesKeepTheirBytes) {
  Load(Bytes("2024-03-07\ta\0b\t1\t\xff\xfe\n"));
  // In a subject a NUL is an ordinary byte and is kept, while in the date field it ends the text
  // that is read. The length of 3 is given so that the comparison covers the byte after it.
  EXPECT_EQ(s.EntryList.Get(0).subject, std::string("a\0b", 3));
  EXPECT_EQ(s.TagNames.at(1), "\xff\xfe");
  Load(
      "\xEF\xBB\xBF"
      "2024-03-07T10:00\tb\t1\r\n");
  // The date is read although the mark stands directly before it, and 10:00 gives 600 minutes.
  EXPECT_EQ(Loaded(), Lines{"20240307 600 'b' 1 [] -1"});
}

}  // namespace
}  // namespace brivo
