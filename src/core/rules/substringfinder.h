// SPDX-License-Identifier: MIT
// The substring finder of the filter: whether a subject holds a pattern, ASCII capitals
// folded or not, and the places where it starts in a whole text. Inline, as the filter
// calls it once per entry.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BRIVO_MATCHING_SSE2 1
#endif
// Thirty-two places at a time where the processor running the program has AVX2.
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define BRIVO_MATCHING_AVX2 1
#endif

namespace brivo {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;

// How far ahead of the search the text is asked for: the fetch that the processor starts by
// itself stops at the end of each page, and the search waits for the next one.
[[maybe_unused]] inline constexpr std::size_t kAhead = 2048;

// The bytes 'A' to 'Z' of w made small, every other byte kept.
inline std::uint64_t FoldAscii(std::uint64_t w) {
  const std::uint64_t low = w & ~kHighs;  // no carry from one byte into the next
  const std::uint64_t upper = ((low + 0x3f * kOnes) ^ (low + 0x25 * kOnes)) & ~w & kHighs;
  return w | (upper >> 2);
}
inline char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

inline bool IsAscii(std::string_view text) {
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
inline bool MayLowerToAscii(std::string_view text) {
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

}  // namespace brivo
