// SPDX-License-Identifier: MIT
// The subject test of a filter finds a pattern exactly where std::string::find does, for
// subjects shorter and longer than the blocks the search tests at once, with bytes that
// differ from the pattern's in their lowest bit, and the high bytes of UTF-8, to tempt
// false candidates.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/base/textcase.h"
#include "core/model/session.h"
#include "core/rules/matching.h"
#include "support/fakes.h"

namespace brivo {
namespace {

class SubjectSearchTest : public testing::CoreTest {};

TEST_F(SubjectSearchTest, FindsThePatternWhereverFindDoes) {
  const std::string alphabet = "`abc\xc3\xa9";
  std::mt19937 random(3);
  auto text = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 400; ++round) {
    s = Session{};
    Entry e;
    e.subject = text(random() % 40);
    s.AppendEntry(e);
    for (std::size_t m = 1; m <= 9; ++m) {
      FilterCriteria c;
      // Half the patterns are cut from the subject, so that many are found.
      const std::string& subject = s.EntryList.Get(0).subject;
      c.pattern = random() % 2 && subject.size() >= m ? subject.substr(random() % (subject.size() - m + 1), m)
                                                      : text(m);
      ASSERT_EQ(EntryMatches(s, c, 0), subject.find(c.pattern) != std::string::npos)
          << "subject '" << subject << "' pattern '" << c.pattern << "'";
      c.negate = true;
      ASSERT_EQ(EntryMatches(s, c, 0), subject.find(c.pattern) == std::string::npos);
    }
  }
}

// The case-insensitive test, as it has always been: the lower-cased subject contains the
// lower-cased pattern.
bool OldRule(const std::string& subject, const std::string& pattern) {
  return LowerCaseUtf8(subject).find(LowerCaseUtf8(pattern)) != std::string::npos;
}

bool IgnoringCase(Session& s, const std::string& subject, const std::string& pattern) {
  s = Session{};
  Entry e;
  e.subject = subject;
  s.AppendEntry(e);
  FilterCriteria c;
  c.pattern = pattern;
  c.ignoreCase = true;
  return EntryMatches(s, c, 0);
}

struct CaseCase {
  const char* subject;
  const char* pattern;
  bool found;
};

// Capitals whose small forms are ASCII or of another length, bytes that are no UTF-8, and
// ASCII around them.
TEST_F(SubjectSearchTest, IgnoringCaseFindsWhatTheLowerCasedTextsShow) {
  const CaseCase cases[] = {
      {"Morning COFFEE", "coffee", true},
      {"morning coffee", "COFFEE", true},
      {"@[`{", "@[`{", true},  // the bytes around the letters are no letters
      {"@[`{", "`{@[", false},
      {"@", "`", false},
      {"\xE2\x84\xAAilo", "kilo", true},  // the Kelvin sign is a small k
      {"KILO", "\xE2\x84\xAAilo", true},
      {"\xC4\xB0stanbul", "istanbul", true},  // the dotted capital I is a small i
      {"caf\xC3\x89 noir", "CAF\xC3\xA9", true},
      {"CAF\xC3\xA9", "caf\xC3\x89", true},
      {"\xCE\xA9MEGA", "\xE2\x84\xA6mega", true},  // the ohm sign is a small omega
      {"stra\xE1\xBA\x9E", "STRA\xC3\x9F", true},
      {"bad \xC3 byte", "BAD \xC3 BYTE", true},
      {"bad \xC3 byte", "\xC3\x83", false},
      {"\xFF\xFE"
       "abc",
       "ABC", true},
      {"abc", "abcd", false},
      {"", "a", false},
      {"long subject with many words and the word at the very END", "end", true},
      {"long subject with many words, none of them the one we want", "wanted", false},
  };
  for (const CaseCase& c : cases) {
    EXPECT_EQ(OldRule(c.subject, c.pattern), c.found) << c.subject << " / " << c.pattern;
    EXPECT_EQ(IgnoringCase(s, c.subject, c.pattern), c.found) << c.subject << " / " << c.pattern;
  }
}

// A walk over many entries searches all subjects as one text: text between two subjects
// (a pattern that starts in a length byte, or runs on into the next subject), or left by
// an edit, is in no subject; in a log as read, and after the edit.
TEST_F(SubjectSearchTest, OnlyTheTextOfOneSubjectMatches) {
  s = Session{};
  for (const char* subject : {"xa", "bc", "coffee", "Coffee time"}) {
    Entry e;
    e.subject = subject;
    s.AppendEntry(e);
  }
  const std::string patterns[] = {std::string("a\x02"
                                              "b"),
                                  std::string("\x02"
                                              "bc"),
                                  std::string("e\x0b"), std::string("ab"), std::string("coffee")};
  for (bool edited : {false, true}) {
    if (edited) s.EntryList.SetSubject(2, "tea");  // "coffee" stays behind in the text
    for (bool ignoreCase : {false, true}) {
      for (const std::string& pattern : patterns) {
        FilterCriteria c;
        c.pattern = pattern;
        c.ignoreCase = ignoreCase;
        s.ViewIndex.clear();
        s.ViewMode = ViewKind::All;
        BuildView(s, c, false);
        std::vector<int> expected;
        if (pattern == "coffee" && !edited) expected.push_back(2);
        if (pattern == "coffee" && ignoreCase) expected.push_back(3);
        EXPECT_EQ(s.ViewIndex, expected)
            << pattern << " ignoring case " << ignoreCase << " edited " << edited;
      }
    }
  }
}

// The text is searched a block at a time: a subject whose hit crosses the end of any block
// of 4 to 64 KiB, or starts just after it, is found.
TEST_F(SubjectSearchTest, AHitAcrossTheBlocksOfTheSearchIsFound) {
  auto add = [&](const std::string& subject) {
    Entry e;
    e.subject = subject;
    s.AppendEntry(e);
  };
  for (std::size_t shift = 0; shift < 8; ++shift) {  // from 5 bytes before the end to 2 after
    s = Session{};
    std::vector<int> expected;
    for (std::size_t boundary = 4096; boundary <= 65536; boundary += 4096) {
      const std::size_t hit = boundary - 5 + shift;
      while (s.EntryList.Text().size() + 120 < boundary) add(std::string(20, 'x'));
      // A subject shorter than 128 bytes follows its one length byte.
      const std::size_t filler = hit - s.EntryList.Text().size() - 1;
      add(std::string(filler, 'x') + "coffee");
      const auto row = static_cast<int>(s.EntryList.size()) - 1;
      ASSERT_EQ(
          static_cast<std::size_t>(s.EntryList.Subject(row).data() - s.EntryList.Text().data()) + filler,
          hit);
      expected.push_back(row);
    }
    for (bool ignoreCase : {false, true}) {
      FilterCriteria c;
      c.pattern = "coffee";
      c.ignoreCase = ignoreCase;
      s.ViewIndex.clear();
      s.ViewMode = ViewKind::All;
      BuildView(s, c, false);
      EXPECT_EQ(s.ViewIndex, expected) << "ignoring case " << ignoreCase << ", shift " << shift;
    }
  }
}

// The in-place search rests on this: of the characters outside ASCII, only these two
// lower-case to ASCII.
TEST_F(SubjectSearchTest, OnlyTwoCapitalsOutsideAsciiAreSmallInsideIt) {
  std::vector<char32_t> toAscii;
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c)
    if (LowerCodePoint(c) < 0x80) toAscii.push_back(c);
  EXPECT_EQ(toAscii, (std::vector<char32_t>{0x0130, 0x212A}));
}

// Random texts of those pieces, against the old rule.
TEST_F(SubjectSearchTest, IgnoringCaseAgreesWithLowerCasingBoth) {
  const std::string pieces[] = {"a",        "A",        "k",        "K",    "i", "I", "\xE2\x84\xAA",
                                "\xC4\xB0", "\xC3\x89", "\xC3\xA9", "\xC3", "@", "[", "`",
                                "{",        " ",        "z",        "Z"};
  std::mt19937 random(11);
  auto text = [&](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += pieces[random() % std::size(pieces)];
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string subject = text(random() % 30);
    const std::string pattern = random() % 2 && subject.size() > 2
                                    ? subject.substr(random() % (subject.size() / 2), 1 + random() % 5)
                                    : text(1 + random() % 3);
    ASSERT_EQ(IgnoringCase(s, subject, pattern), OldRule(subject, pattern))
        << "subject '" << subject << "' pattern '" << pattern << "'";
  }
}

// A view over many entries, found in the one text of all subjects, holds exactly the rows
// the test of each entry alone passes: subjects around and past the blocks searched at
// once and the 128 bytes of a one-byte length, logs larger than the blocks a search marks
// at a time, texts left behind by edits, records no longer in the order of their subjects,
// empty subjects, and the capitals that lower-case to ASCII in some logs only.
TEST_F(SubjectSearchTest, AViewOfAllEntriesAgreesWithEachEntrysTest) {
  const std::string pieces[] = {"co", "ff",       "ee",           "C", "O",   "F", "E",
                                " ",  "\xC3\xA9", "\xE2\x84\xAA", "k", "\x03"};
  std::mt19937 random(5);
  auto text = [&](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += pieces[random() % std::size(pieces)];
    return out;
  };
  auto filterAgrees = [&](int round, int entries) {
    for (int k = 0; k < 6; ++k) {
      const std::string subject = s.EntryList.Get(random() % entries).subject;
      FilterCriteria c;
      c.pattern = k % 2 && subject.size() > 4
                      ? subject.substr(random() % (subject.size() - 4), 1 + random() % 4)
                      : text(1 + random() % 3);
      c.ignoreCase = k % 3 != 0;
      c.negate = k == 5;
      std::vector<int> expected;
      for (int row = 0; row < entries; ++row)
        if (EntryMatches(s, c, row)) expected.push_back(row);
      s.ViewIndex.clear();
      s.ViewMode = ViewKind::All;
      BuildView(s, c, false);
      ASSERT_EQ(s.ViewIndex, expected) << "round " << round << " pattern '" << c.pattern << "'";
    }
  };
  for (int round = 0; round < 80; ++round) {
    s = Session{};
    const bool lowerable = round % 2 == 0;
    // Every eighth log spans several of the blocks marked at a time.
    const int entries = round % 8 == 7 ? 3000 : 20 + static_cast<int>(random() % 100);
    for (int i = 0; i < entries; ++i) {
      Entry e;
      e.subject = text(random() % (i % 7 == 0 ? 90 : 12));
      if (!lowerable) std::erase(e.subject, '\xE2');  // no Kelvin sign in this log
      s.AppendEntry(e);
    }
    // As read, then after a change of each kind, the view found afresh.
    ASSERT_NO_FATAL_FAILURE(filterAgrees(round, entries));
    const int row = static_cast<int>(random() % entries);
    switch (round % 5) {
      case 0: s.EntryList.SetSubject(row, text(3)); break;  // the old text stays behind
      case 1: s.EntryList.SetSubject(row, ""); break;
      case 2: {
        Entry moved = s.EntryList.Get(row);  // the records out of the order of the text
        s.EntryList.erase(s.EntryList.begin() + row);
        s.EntryList.insert(s.EntryList.begin(), moved);
        break;
      }
      case 3: std::swap(s.EntryList[row], s.EntryList[entries - 1 - row]); break;
      default: {
        Entry added;
        added.subject = text(5);
        s.EntryList.push_back(added);  // in the order of the text still
        s.EntryList.erase(s.EntryList.begin());
        break;
      }
    }
    ASSERT_NO_FATAL_FAILURE(filterAgrees(round, entries));
  }
}

}  // namespace
}  // namespace brivo
