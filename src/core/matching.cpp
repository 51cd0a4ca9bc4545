#include "core/matching.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ordering.h"
#include "core/session.h"
#include "core/textcase.h"

namespace brivo {
namespace {

// Whether a subject contains the pattern. Subjects are short, so a call into the C
// library per entry costs more than the search: eight start positions are tested at once
// against the pattern's first and last byte, and only the rare candidates compared whole.
class Finder {
 public:
  explicit Finder(std::string pattern) : pattern_(std::move(pattern)) {
    if (!pattern_.empty()) {
      first_ = kOnes * static_cast<unsigned char>(pattern_.front());
      last_ = kOnes * static_cast<unsigned char>(pattern_.back());
    }
  }

  const std::string& Pattern() const { return pattern_; }

  // Returns true iff text contains the pattern (always for an empty pattern).
  bool In(std::string_view text) const {
    const std::size_t m = pattern_.size(), n = text.size();
    if (m == 0) return true;
    if (n < m) return false;
    const char* t = text.data();
    const char* p = pattern_.data();
    if constexpr (std::endian::native == std::endian::little) {
      if (n >= m + 7) {
        // The last block starts where it ends the text, overlapping the one before.
        for (std::size_t at = 0;; at += 8) {
          if (at + m + 7 > n) at = n - m - 7;
          if (Block(t, at, p, m)) return true;
          if (at == n - m - 7) return false;
        }
      }
    }
    for (std::size_t at = 0; at + m <= n; ++at)
      if (t[at] == p[0] && Same(t + at, p, m)) return true;
    return false;
  }

 private:
  static constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

  // Returns true iff the pattern starts at one of the eight positions from at; the text
  // holds at least m + 7 bytes from at.
  bool Block(const char* t, std::size_t at, const char* p, std::size_t m) const {
    std::uint64_t a, b;
    std::memcpy(&a, t + at, 8);
    std::memcpy(&b, t + at + m - 1, 8);
    const std::uint64_t z = (a ^ first_) | (b ^ last_);  // a zero byte: both ends match
    // The lowest zero byte is exact; bytes above it may be false candidates, so every
    // candidate is compared whole.
    for (std::uint64_t hits = (z - kOnes) & ~z & kHighs; hits != 0; hits &= hits - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      if (Same(t + k, p, m)) return true;
    }
    return false;
  }

  // The m bytes at s and p are equal.
  static bool Same(const char* s, const char* p, std::size_t m) {
    for (std::size_t i = 0; i < m; ++i)
      if (s[i] != p[i]) return false;
    return true;
  }

  std::string pattern_;
  std::uint64_t first_ = 0;  // the first and the last byte of the pattern in every byte
  std::uint64_t last_ = 0;
};

// The criteria with the pattern lower-cased once, and one buffer for lower-cased subjects,
// so that a walk over the whole log allocates nothing per entry.
struct Matcher {
  const FilterCriteria& criteria;
  Finder pattern;       // lower-cased when ignoring case
  std::string subject;  // reused for each lower-cased subject
  bool datesOrNumbers;
};

Matcher Prepare(const FilterCriteria& c) {
  return Matcher{c,
                 Finder(c.ignoreCase ? LowerCaseUtf8(c.pattern) : c.pattern),
                 {},
                 c.fromDay != kNoDay || c.toDay != kNoDay || c.numberTests != 0};
}

bool Matches(Matcher& m, const EntryStore& list, std::size_t i) {
  const FilterCriteria& c = m.criteria;
  const EntryRecord& e = list[i];
  if (c.fromDay != kNoDay && e.day <= c.fromDay) return false;
  if (c.toDay != kNoDay && e.day >= c.toDay) return false;
  if (c.numberTests != 0) {
    if ((c.numberTests & kNumberNonZero) && e.number == 0) return false;
    if ((c.numberTests & kNumberAtLeast) && e.number < c.minNumber) return false;
    if ((c.numberTests & kNumberAtMost) && e.number > c.maxNumber) return false;
  }
  if (c.tag == kMatchSubject) {
    // An empty text test only widens a date or number filter; negation does not apply.
    if (m.pattern.Pattern().empty() && m.datesOrNumbers) return true;
    std::string_view text = list.Subject(i);
    if (c.ignoreCase) {
      text = std::string_view(m.subject.data(), LowerCaseUtf8Into(text, m.subject));
    }
    const bool found = m.pattern.In(text);
    return found != c.negate;
  }
  if (c.tag < 0) return (e.tagCount == 0) != c.negate;
  const std::span<const int> tags = list.Tags(i);
  const bool has = std::find(tags.begin(), tags.end(), c.tag) != tags.end();
  return has != c.negate;
}

// Recomputes the view values over the rows given, in their order.
void CollectRows(Session& s, const std::vector<int>& rows) {
  ViewCollector collector;
  BeginViewRows(s, collector);
  s.ViewIndex.reserve(rows.size());
  for (int row : rows) CollectViewRow(s, collector, row, -1);
}

}  // namespace

bool EntryMatches(const Session& s, const FilterCriteria& criteria, int row) {
  if (row < 0 || row >= static_cast<int>(s.EntryList.size())) return false;
  Matcher matcher = Prepare(criteria);
  return Matches(matcher, s.EntryList, static_cast<std::size_t>(row));
}

void BuildView(Session& s, const FilterCriteria& criteria, bool refine) {
  s.ViewSum = 0;
  s.ViewCount = 0;
  Matcher matcher = Prepare(criteria);
  const auto& entries = s.EntryList;
  const int n = static_cast<int>(entries.size());
  std::vector<int> rows;

  if (refine) {
    if (s.ViewIndex.empty()) return;
    rows.reserve(s.ViewIndex.size());
    for (int row : s.ViewIndex) {
      if (row >= 0 && row < n && Matches(matcher, entries, static_cast<std::size_t>(row)))
        rows.push_back(row);
    }
    CollectRows(s, rows);
    s.ViewTag = kFilterViewTag;
    s.TagCursor = 0;
    s.ViewMode = kViewRefined;
    s.ViewAnchor = -1;
    return;
  }

  if (entries.empty()) return;
  if (s.ViewIndex.empty()) {
    if (criteria.tag > 0) s.ViewTag = criteria.tag;
  } else {
    s.ViewTag = kFilterViewTag;
  }
  // Rows of the view shown stay without being tested.
  std::vector<char> inView(static_cast<std::size_t>(n), 0);
  for (int row : s.ViewIndex) {
    if (row >= 0 && row < n) inView[static_cast<std::size_t>(row)] = 1;
  }
  // Each row joins the view as soon as it passes, while its entry is still in the cache:
  // a second walk over the rows would fetch every one of them from memory again.
  ViewCollector collector;
  BeginViewRows(s, collector);
  for (int row = 0; row < n; ++row) {
    if (inView[static_cast<std::size_t>(row)] || Matches(matcher, entries, static_cast<std::size_t>(row))) {
      CollectViewRow(s, collector, row, -1);
    }
  }
  s.TagCursor = 0;
  s.ViewMode = kViewFilter;
  s.ViewAnchor = -1;
}

void BuildFilterView(Session& s, const FilterCriteria& criteria, bool refine) {
  if (s.ViewMode == kViewAll) {
    s.ViewIndex.clear();
    refine = false;
  }
  BuildView(s, criteria, refine);
}

void BuildTagView(Session& s, int tag, std::string_view name) {
  FilterCriteria c;
  c.tag = tag;
  c.pattern = name;
  s.ViewIndex.clear();
  BuildView(s, c, false);
}

}  // namespace brivo
