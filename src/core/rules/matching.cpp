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

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BRIVO_MATCHING_SSE2 1
#endif
// Thirty-two places at a time where the processor running the program has AVX2.
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define BRIVO_MATCHING_AVX2 1
#endif

#include "core/base/textcase.h"
#include "core/model/ordering.h"
#include "core/model/session.h"

namespace brivo {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// How far ahead of the search the text is asked for: the fetch that the processor starts by
// itself stops at the end of each page, and the search waits for the next one.
[[maybe_unused]] constexpr std::size_t kAhead = 2048;

// The bytes 'A' to 'Z' of w made small, every other byte kept.
inline std::uint64_t FoldAscii(std::uint64_t w) {
  const std::uint64_t low = w & ~kHighs;  // no carry from one byte into the next
  const std::uint64_t upper = ((low + 0x3f * kOnes) ^ (low + 0x25 * kOnes)) & ~w & kHighs;
  return w | (upper >> 2);
}
inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

bool IsAscii(std::string_view text) {
  std::size_t i = 0;
  std::uint64_t any = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    any |= w;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & kHighs) == 0;
}

// True iff text holds a byte that starts one of the two capitals whose small forms are
// ASCII letters: U+0130 (0xC4 0xB0, a small i) and the Kelvin sign U+212A (0xE2 0x84 0xAA,
// a small k). Other characters lower-case to characters of 0x80 and above.
bool MayLowerToAscii(std::string_view text) {
  auto hasZero = [](std::uint64_t x) { return ((x - kOnes) & ~x & kHighs) != 0; };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    if ((w & kHighs) != 0 && (hasZero(w ^ (0xC4 * kOnes)) || hasZero(w ^ (0xE2 * kOnes)))) return true;
  }
  for (; i < text.size(); ++i)
    if (text[i] == '\xC4' || text[i] == '\xE2') return true;
  return false;
}

// Whether a subject contains the pattern; with fold, whether it does once the subject's
// ASCII capitals are small. Subjects are short, so a call into the C library per entry
// costs more than the search: eight start positions are tested at once against the
// pattern's first and last byte, and only the rare candidates compared whole.
class Finder {
 public:
  explicit Finder(std::string pattern, bool fold = false) : pattern_(std::move(pattern)), fold_(fold) {
    if (!pattern_.empty()) {
      first_ = kOnes * static_cast<unsigned char>(pattern_.front());
      last_ = kOnes * static_cast<unsigned char>(pattern_.back());
    }
  }

  const std::string& Pattern() const { return pattern_; }

  // Returns true iff text contains the pattern (always for an empty pattern).
  bool In(std::string_view text) const { return fold_ ? Search<true>(text) : Search<false>(text); }

  // Sets bit k of bits for every k where the pattern (not empty) starts in text; bits has
  // a bit for every byte of text, all clear. When folding, returns MayLowerToAscii(text),
  // read on the same pass.
  bool MarkAll(std::string_view text, std::uint64_t* bits) const {
    if (!fold_) {
      MarkAllOf<false>(text, bits);
      return false;
    }
    return MarkAllOf<true>(text, bits);
  }

 private:
  template <bool kFold>
  bool MarkAllOf(std::string_view text, std::uint64_t* bits) const {
    const std::size_t m = pattern_.size(), n = text.size();
    if (m == 0 || n < m) return kFold && MayLowerToAscii(text);
    const char* t = text.data();
    const char* p = pattern_.data();
    auto mark = [bits](std::size_t k) { bits[k / 64] |= std::uint64_t{1} << (k % 64); };
    std::size_t at = 0;
    bool lowerableWide = false;
#ifdef BRIVO_MATCHING_AVX2
    if (HasAvx2()) at = MarkWide<kFold>(t, n, p, m, bits, lowerableWide);
#endif
#ifdef BRIVO_MATCHING_SSE2
    // Sixteen start positions at once; a capital folds by setting bit 5, which only the
    // pattern's small letters are compared with.
    const __m128i first = _mm_set1_epi8(p[0]), last = _mm_set1_epi8(p[m - 1]);
    const __m128i firstFold = _mm_set1_epi8(CaseBit(p[0], kFold)),
                  lastFold = _mm_set1_epi8(CaseBit(p[m - 1], kFold));
    const __m128i c4 = _mm_set1_epi8('\xC4'), e2 = _mm_set1_epi8('\xE2');
    __m128i lowerable = _mm_setzero_si128();
    // The second byte too, so that far fewer candidates are compared whole.
    const std::size_t second = m > 2 ? 1 : 0;
    const __m128i next = _mm_set1_epi8(p[second]), nextFold = _mm_set1_epi8(CaseBit(p[second], kFold));
    for (; at + m + 15 <= n; at += 16) {
      _mm_prefetch(t + at + kAhead, _MM_HINT_T0);
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at));
      if constexpr (kFold)
        lowerable = _mm_or_si128(lowerable, _mm_or_si128(_mm_cmpeq_epi8(a, c4), _mm_cmpeq_epi8(a, e2)));
      const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + second));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + at + m - 1));
      const __m128i both = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), first),
                                                       _mm_cmpeq_epi8(_mm_or_si128(a2, nextFold), next)),
                                         _mm_cmpeq_epi8(_mm_or_si128(b, lastFold), last));
      for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(both)); hits != 0; hits &= hits - 1) {
        const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits));
        if (Same<kFold>(t + k, p, m)) mark(k);
      }
    }
    const bool lowerableRead = lowerableWide || _mm_movemask_epi8(lowerable) != 0;
#else
    const bool lowerableRead = lowerableWide;
#endif
    const std::size_t read = at;
    if constexpr (std::endian::native == std::endian::little) {
      for (; at + m + 7 <= n; at += 8) {
        const std::uint64_t a = Word<kFold>(t + at), b = Word<kFold>(t + at + m - 1);
        const std::uint64_t z = (a ^ first_) | (b ^ last_);
        for (std::uint64_t hits = (z - kOnes) & ~z & kHighs; hits != 0; hits &= hits - 1) {
          const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
          if (Same<kFold>(t + k, p, m)) mark(k);
        }
      }
    }
    for (; at + m <= n; ++at)
      if (Byte<kFold>(t[at]) == p[0] && Same<kFold>(t + at, p, m)) mark(at);
    return kFold && (lowerableRead || MayLowerToAscii(text.substr(read)));
  }

  static char CaseBit(char c, bool fold) {
    return static_cast<char>(fold && c >= 'a' && c <= 'z' ? 0x20 : 0);
  }

#ifdef BRIVO_MATCHING_AVX2
  static bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
  }

  // The loop of MarkAllOf over 32 places at a time; answers where it stopped, and sets
  // lowerable when it read a lead byte of MayLowerToAscii's capitals.
  template <bool kFold>
  __attribute__((target("avx2"))) static std::size_t MarkWide(const char* t, std::size_t n, const char* p,
                                                              std::size_t m, std::uint64_t* bits,
                                                              bool& lowerable) {
    const std::size_t second = m > 2 ? 1 : 0;
    const __m256i first = _mm256_set1_epi8(p[0]), next = _mm256_set1_epi8(p[second]);
    const __m256i last = _mm256_set1_epi8(p[m - 1]);
    const __m256i firstFold = _mm256_set1_epi8(CaseBit(p[0], kFold));
    const __m256i nextFold = _mm256_set1_epi8(CaseBit(p[second], kFold));
    const __m256i lastFold = _mm256_set1_epi8(CaseBit(p[m - 1], kFold));
    const __m256i c4 = _mm256_set1_epi8('\xC4'), e2 = _mm256_set1_epi8('\xE2');
    __m256i seen = _mm256_setzero_si256();
    std::size_t at = 0;
    for (; at + m + 31 <= n; at += 32) {
      _mm_prefetch(t + at + kAhead, _MM_HINT_T0);
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + at));
      if constexpr (kFold)
        seen = _mm256_or_si256(seen, _mm256_or_si256(_mm256_cmpeq_epi8(a, c4), _mm256_cmpeq_epi8(a, e2)));
      const __m256i a2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + at + second));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + at + m - 1));
      const __m256i all =
          _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstFold), first),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(a2, nextFold), next)),
                           _mm256_cmpeq_epi8(_mm256_or_si256(b, lastFold), last));
      for (auto hits = static_cast<unsigned>(_mm256_movemask_epi8(all)); hits != 0; hits &= hits - 1) {
        const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits));
        if (Same<kFold>(t + k, p, m)) bits[k / 64] |= std::uint64_t{1} << (k % 64);
      }
    }
    lowerable = _mm256_movemask_epi8(seen) != 0;
    return at;
  }
#endif

  template <bool kFold>
  bool Search(std::string_view text) const {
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
          if (Block<kFold>(t, at, p, m)) return true;
          if (at == n - m - 7) return false;
        }
      }
    }
    for (std::size_t at = 0; at + m <= n; ++at)
      if (Byte<kFold>(t[at]) == p[0] && Same<kFold>(t + at, p, m)) return true;
    return false;
  }

  template <bool kFold>
  static char Byte(char c) {
    return kFold ? FoldAscii(c) : c;
  }
  template <bool kFold>
  static std::uint64_t Word(const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, 8);
    return kFold ? FoldAscii(w) : w;
  }

  // Returns true iff the pattern starts at one of the eight positions from at; the text
  // holds at least m + 7 bytes from at.
  template <bool kFold>
  bool Block(const char* t, std::size_t at, const char* p, std::size_t m) const {
    const std::uint64_t a = Word<kFold>(t + at), b = Word<kFold>(t + at + m - 1);
    const std::uint64_t z = (a ^ first_) | (b ^ last_);  // a zero byte: both ends match
    // The lowest zero byte is exact; bytes above it may be false candidates, so every
    // candidate is compared whole.
    for (std::uint64_t hits = (z - kOnes) & ~z & kHighs; hits != 0; hits &= hits - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(hits)) / 8;
      if (Same<kFold>(t + k, p, m)) return true;
    }
    return false;
  }

  // The m bytes at s and p are equal.
  template <bool kFold>
  static bool Same(const char* s, const char* p, std::size_t m) {
    for (std::size_t i = 0; i < m; ++i)
      if (Byte<kFold>(s[i]) != p[i]) return false;
    return true;
  }

  std::string pattern_;
  bool fold_ = false;
  std::uint64_t first_ = 0;  // the first and the last byte of the pattern in every byte
  std::uint64_t last_ = 0;
};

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

// The bits set in w; std::popcount is a library call where the target may lack the
// instruction.
inline std::size_t Ones(std::uint64_t w) {
  w -= (w >> 1) & 0x5555555555555555ull;
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<std::size_t>((w * kOnes) >> 56);
}

// Sets rank[w] to before and the starts in the count words before starts[w]; answers that
// for all count words. With the processor's own instruction where it has one.
std::size_t RankWordsOf(const std::uint64_t* starts, std::size_t count, std::size_t before,
                        std::size_t* rank) {
  for (std::size_t w = 0; w < count; ++w) {
    rank[w] = before;
    before += Ones(starts[w]);
  }
  return before;
}
#ifdef BRIVO_MATCHING_AVX2
__attribute__((target("popcnt"))) std::size_t RankWordsCounting(const std::uint64_t* starts,
                                                                std::size_t count, std::size_t before,
                                                                std::size_t* rank) {
  for (std::size_t w = 0; w < count; ++w) {
    rank[w] = before;
    before += static_cast<std::size_t>(std::popcount(starts[w]));
  }
  return before;
}
#endif
std::size_t RankWords(const std::uint64_t* starts, std::size_t count, std::size_t before, std::size_t* rank) {
#ifdef BRIVO_MATCHING_AVX2
  static const bool counts = __builtin_cpu_supports("popcnt");
  if (counts) return RankWordsCounting(starts, count, before, rank);
#endif
  return RankWordsOf(starts, count, before, rank);
}

// The subjects that start before word to, given that rank of them start before word from
// (from > to): counted back.
std::size_t RankBefore(const std::uint64_t* starts, std::size_t from, std::size_t to, std::size_t rank) {
  for (std::size_t w = to; w < from; ++w) rank -= Ones(starts[w]);
  return rank;
}

// The last subject start at or before byte at of the text; 0 for none.
std::size_t StartAtOrBefore(const std::uint64_t* starts, std::size_t at) {
  std::size_t word = at / 64;
  std::uint64_t w = starts[word] & (~std::uint64_t{0} >> (63 - at % 64));
  while (w == 0) {
    if (word == 0) return 0;
    w = starts[--word];
  }
  return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(w));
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

void BuildView(Session& s, const FilterCriteria& criteria, bool refine) {
  s.ViewSum = 0;
  s.ViewCount = 0;
  Matcher matcher = Prepare(criteria);
  const auto& entries = s.EntryList;
  const int n = static_cast<int>(entries.size());
  std::vector<int> rows;

  if (refine) {
    if (s.ViewIndex.empty()) return;
    if (WorthSearchingWhole(s.ViewIndex.size(), entries)) SearchWholeText(matcher, entries);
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
  ViewCollector collector;
  if (s.ViewIndex.empty() && CanSearchWhole(matcher) && !matcher.datesOrNumbers &&
      WorthSearchingWhole(static_cast<std::size_t>(n), entries)) {
    BeginViewRows(s, collector);
    if (CollectMarkedInTextOrder(s, matcher, collector)) {
      s.TagCursor = 0;
      s.ViewMode = kViewFilter;
      s.ViewAnchor = -1;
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
  // Each row joins the view as soon as it passes, while its entry is still in the cache:
  // a second walk over the rows would fetch every one of them from memory again.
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
      if (found != criteria.negate) CollectViewRow(s, collector, row, -1);
    }
  } else {
    for (int row = 0; row < n; ++row) {
      if ((!inView.empty() && inView[static_cast<std::size_t>(row)]) ||
          Matches(matcher, entries, static_cast<std::size_t>(row)))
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
