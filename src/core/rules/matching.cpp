// SPDX-License-Identifier: MIT
#include "core/rules/matching.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/textcase.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/subjectstarts.h"
#include "core/rules/substringfinder.h"

namespace brivo {
namespace {

// The criteria with the pattern lower-cased once, and one buffer for lower-cased subjects,
// so that a walk over the whole log allocates nothing per entry.
struct Matcher {
  const FilterCriteria& criteria;
  Finder pattern;       // lower-cased and folding ASCII when ignoring case
  std::string subject;  // reused for each lower-cased subject
  bool datesOrNumbers;
  bool asciiPattern;  // the pattern (lower-cased when ignoring case) is ASCII
  // Where the pattern starts in the store's text, a bit a byte, when Search marked them.
  std::vector<std::uint64_t> hits;
  const char* text = nullptr;  // the start of that text
  bool textMayLower = true;    // the text holds a capital MayLowerToAscii looks for
};

// Asks for the memory at p to be fetched, where the compiler can say so.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 1);
#else
  static_cast<void>(p);
#endif
}

// True iff one of the span (at most 64) bits from bit from is set.
inline bool AnyMarkInWord(const std::uint64_t* bits, std::size_t from, std::size_t span) {
  const std::size_t word = from / 64, shift = from % 64;
  std::uint64_t w = bits[word] >> shift;
  if (shift + span > 64) w |= bits[word + 1] << (64 - shift);
  return (span == 64 ? w : w & ((std::uint64_t{1} << span) - 1)) != 0;
}

// True iff one of the span bits from bit from is set; most subjects span one or two words.
inline bool AnyMark(const std::uint64_t* bits, std::size_t from, std::size_t span) {
  for (; span > 64; from += 64, span -= 64)
    if (AnyMarkInWord(bits, from, 64)) return true;
  return AnyMarkInWord(bits, from, span);
}

// A walk over many subjects searches the store's whole text once instead, as one long
// string: far fewer calls, and no short tails. A hit across the end of a subject lies
// outside every subject and is never read.
bool CanSearchWhole(const Matcher& m) {
  const FilterCriteria& c = m.criteria;
  return c.tag == kMatchSubject && !m.pattern.Pattern().empty() && !(c.ignoreCase && !m.asciiPattern);
}

void SearchWholeText(Matcher& m, const EntryStore& list) {
  if (!CanSearchWhole(m)) return;
  const std::string_view text = list.Text();
  m.hits.assign(text.size() / 64 + 1, 0);
  m.textMayLower = m.pattern.MarkAll(text, m.hits.data());
  m.text = text.data();
}

// The whole text is worth it when the subjects to test are about a tenth of it or more.
bool WorthSearchingWhole(std::size_t rows, const EntryStore& list) { return rows * 32 >= list.Text().size(); }

// Whether the pattern lies inside subject, from the marks of SearchWholeText.
bool Marked(const Matcher& m, std::string_view subject) {
  const std::size_t size = m.pattern.Pattern().size();
  if (subject.size() < size) return false;
  const auto from = static_cast<std::size_t>(subject.data() - m.text);
  return AnyMark(m.hits.data(), from, subject.size() - size + 1);
}

// True iff the marks of SearchWholeText alone decide whether an entry matches.
bool OnlyMarks(const Matcher& m) {
  return m.text != nullptr && !m.datesOrNumbers && !(m.criteria.ignoreCase && m.textMayLower);
}

Matcher Prepare(const FilterCriteria& c) {
  std::string pattern = c.ignoreCase ? LowerCaseUtf8(c.pattern) : c.pattern;
  const bool ascii = IsAscii(pattern);
  return Matcher{c,       Finder(std::move(pattern), c.ignoreCase),
                 {},      c.fromDay != kNoDay || c.toDay != kNoDay || c.numberTests != 0,
                 ascii,   {},
                 nullptr, true};
}

// The case-insensitive test: a text contains the pattern once both are lower-cased. The
// lower-cased text keeps every ASCII byte, with its capitals small, and every other
// character outside ASCII but two (MayLowerToAscii); so an ASCII pattern is searched in
// place, and only a subject with one of those two, or a pattern outside ASCII in a
// subject outside it, needs the lower-cased copy.
bool FoundIgnoringCase(Matcher& m, std::string_view text) {
  if (m.asciiPattern) {
    if (m.text ? Marked(m, text) : m.pattern.In(text)) return true;
    if ((m.text && !m.textMayLower) || !MayLowerToAscii(text)) return false;
  } else if (IsAscii(text)) {
    return false;
  }
  return m.pattern.In(std::string_view(m.subject.data(), LowerCaseUtf8Into(text, m.subject)));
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
    const std::string_view text = list.Subject(i);
    bool found;
    if (c.ignoreCase) {
      found = FoundIgnoringCase(m, text);
    } else {
      found = m.text ? Marked(m, text) : m.pattern.In(text);
    }
    return found != c.negate;
  }
  if (c.tag < 0) return (e.tagCount == 0) != c.negate;
  const std::span<const int> tags = list.Tags(i);
  const bool has = std::find(tags.begin(), tags.end(), c.tag) != tags.end();
  return has != c.negate;
}

// The common filter on all entries, where the marks alone decide: each mark is taken to
// the subject it lies in by the store's subject starts. In a log as read, the records are
// in the order of their subjects in the text, so a subject's row is the number of subjects
// before it; each such row's record is checked to point at that subject, and only those
// rows are read. Returns false, with the view to be built again, when a record is elsewhere
// (the log was edited or sorted since), or when ignoring case needs the per-row test.
bool CollectMarkedInTextOrder(Session& s, const Matcher& m, ViewCollector& collector) {
  const EntryStore& list = s.EntryList;
  const std::string_view text = list.Text();
  const std::size_t n = list.size(), size = m.pattern.Pattern().size();
  const bool negate = m.criteria.negate;
  const std::uint64_t* starts = list.SubjectStarts();
  // The rows found, checked a batch at a time, with their records fetched meanwhile.
  constexpr std::size_t kBatch = 256;
  std::size_t rows[kBatch], ats[kBatch], found = 0;
  std::size_t passed = 0;  // rows before this are decided
  auto take = [&]() {
    bool same = true;
    for (std::size_t k = 0; k < found; ++k) same &= rows[k] < n && list[rows[k]].subjectAt == ats[k];
    if (!same) return false;
    for (std::size_t k = 0; k < found; ++k) {
      for (; negate && passed < rows[k]; ++passed) CollectViewRow(s, collector, static_cast<int>(passed), -1);
      if (!negate) CollectViewRow(s, collector, static_cast<int>(rows[k]), -1);
      passed = rows[k] + 1;
    }
    found = 0;
    return true;
  };
  // The text is marked a block at a time, into marks that stay in the cache.
  constexpr std::size_t kBlock = 1 << 15;
  constexpr std::size_t kWords = kBlock / 64;
  std::uint64_t marks[kWords];
  std::size_t rank[kWords];  // the subjects that start before each word of the block
  bool mayLower = false;
  std::size_t before = 0;  // the subjects that start before the block
  std::size_t last = 0;    // the start of the last subject found
  const std::size_t words = text.size() / 64 + 1;
  for (std::size_t block = 0; block < text.size(); block += kBlock) {
    std::memset(marks, 0, sizeof marks);
    if (m.pattern.MarkAll(text.substr(block, kBlock + size - 1), marks)) mayLower = true;
    const std::size_t first = block / 64, count = std::min(kWords, words - first);
    before = RankWords(starts + first, count, before, rank);
    for (std::size_t word = 0; word < count; ++word) {
      for (std::uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
        const std::size_t hit = block + 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
        const std::size_t at = StartAtOrBefore(starts, hit);
        if (at == 0 || at == last) continue;
        const std::string_view subject = list.SubjectInText(at);
        const auto from = static_cast<std::size_t>(subject.data() - text.data());
        if (hit < from || hit + size > from + subject.size()) continue;
        last = at;
        // A subject may start in a block before this one.
        const std::size_t startWord = at / 64;
        std::size_t row =
            startWord >= first ? rank[startWord - first] : RankBefore(starts, first, startWord, rank[0]);
        row += Ones(starts[startWord] & ((std::uint64_t{1} << (at % 64)) - 1));
        if (row < n) Prefetch(&list[row]);
        rows[found] = row;
        ats[found] = at;
        if (++found == kBatch && !take()) return false;
      }
    }
  }
  if (!take() || (m.criteria.ignoreCase && mayLower)) return false;
  for (; negate && passed < n; ++passed) CollectViewRow(s, collector, static_cast<int>(passed), -1);
  return true;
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

namespace {

// The view just built is shown as a filter's (or a refined one's).
void ShowFilterView(Session& s, ViewKind mode) {
  s.TagCursor = 0;
  s.ViewMode = mode;
  s.ViewAnchor = -1;
}

// BuildView's refine: the rows of the view that match, in their order.
void RefineView(Session& s, Matcher& matcher) {
  const auto& entries = s.EntryList;
  const int n = static_cast<int>(entries.size());
  if (WorthSearchingWhole(s.ViewIndex.size(), entries)) SearchWholeText(matcher, entries);
  std::vector<int> rows;
  rows.reserve(s.ViewIndex.size());
  for (int row : s.ViewIndex) {
    if (row >= 0 && row < n && Matches(matcher, entries, static_cast<std::size_t>(row))) rows.push_back(row);
  }
  CollectRows(s, rows);
  s.ViewTag = kFilterViewTag;
  ShowFilterView(s, ViewKind::Refined);
}

// Collects every entry that matches or is in the view shown (inView, empty for none).
// Each row joins the view as soon as it passes, while its entry is still in the cache: a
// second walk over the rows would fetch every one of them from memory again.
void CollectMatching(Session& s, Matcher& matcher, const std::vector<char>& inView,
                     ViewCollector& collector) {
  const auto& entries = s.EntryList;
  const int n = static_cast<int>(entries.size());
  BeginViewRows(s, collector);
  if (inView.empty() && OnlyMarks(matcher)) {
    // The common filter, on all entries: the marks alone decide, so the walk skips
    // Matches' other tests.
    const std::size_t size = matcher.pattern.Pattern().size();
    for (int row = 0; row < n; ++row) {
      const std::string_view text = entries.Subject(static_cast<std::size_t>(row));
      const bool found = text.size() >= size &&
                         AnyMark(matcher.hits.data(), static_cast<std::size_t>(text.data() - matcher.text),
                                 text.size() - size + 1);
      if (found != matcher.criteria.negate) CollectViewRow(s, collector, row, -1);
    }
  } else {
    for (int row = 0; row < n; ++row) {
      if ((!inView.empty() && inView[static_cast<std::size_t>(row)]) ||
          Matches(matcher, entries, static_cast<std::size_t>(row)))
        CollectViewRow(s, collector, row, -1);
    }
  }
}

}  // namespace

void BuildView(Session& s, const FilterCriteria& criteria, bool refine) {
  s.ViewSum = 0;
  s.ViewCount = 0;
  Matcher matcher = Prepare(criteria);
  const auto& entries = s.EntryList;
  const int n = static_cast<int>(entries.size());

  if (refine) {
    if (!s.ViewIndex.empty()) RefineView(s, matcher);
    return;
  }

  if (entries.empty()) return;
  if (s.ViewIndex.empty()) {
    if (criteria.tag > 0) s.ViewTag = criteria.tag;
  } else {
    s.ViewTag = kFilterViewTag;
  }
  ViewCollector collector;
  if (s.ViewIndex.empty() && CanSearchWhole(matcher) && !matcher.datesOrNumbers &&
      WorthSearchingWhole(static_cast<std::size_t>(n), entries)) {
    BeginViewRows(s, collector);
    if (CollectMarkedInTextOrder(s, matcher, collector)) {
      ShowFilterView(s, ViewKind::Filter);
      return;
    }
    SearchWholeText(matcher, entries);
  } else if (WorthSearchingWhole(
                 static_cast<std::size_t>(n) - std::min(s.ViewIndex.size(), static_cast<std::size_t>(n)),
                 entries)) {
    SearchWholeText(matcher, entries);
  }
  // Rows of the view shown stay without being tested.
  std::vector<char> inView(s.ViewIndex.empty() ? 0 : static_cast<std::size_t>(n), 0);
  for (int row : s.ViewIndex) {
    if (row >= 0 && row < n) inView[static_cast<std::size_t>(row)] = 1;
  }
  CollectMatching(s, matcher, inView, collector);
  ShowFilterView(s, ViewKind::Filter);
}

void BuildFilterView(Session& s, const FilterCriteria& criteria, bool refine) {
  if (s.ViewMode == ViewKind::All) {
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
