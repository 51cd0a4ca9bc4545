// The subject test of a filter finds a pattern exactly where std::string::find does, for
// subjects shorter and longer than the blocks the search tests at once, with bytes that
// differ from the pattern's in their lowest bit, and the high bytes of UTF-8, to tempt
// false candidates.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/matching.h"
#include "core/session.h"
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

}  // namespace
}  // namespace brivo
