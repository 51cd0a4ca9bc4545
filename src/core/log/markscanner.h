// SPDX-License-Identifier: MIT
// The reader's scan for a line's field and line ends: one pass over the bytes, 64 at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BRIVO_READER_SSE2 1
#endif

#include "core/log/logformat.h"

namespace brivo {

// The TABs and LFs of a text, found 64 bytes at a time: a line's fields and its end come
// from one pass over the bytes instead of a search for each.
class MarkScanner {
 public:
  MarkScanner(const char* text, std::size_t size) : text_(text), size_(size) {
    // The last chunk, when the text ends inside it, is read from a copy: the bytes past
    // the text are zero, which is no mark.
    if (size_ % kChunk != 0) {
      tailAt_ = size_ - size_ % kChunk;
      std::memcpy(tail_, text_ + tailAt_, size_ - tailAt_);
    }
    if (size_ > 0) Load();
  }

  // The next TAB or LF in the text, each once and in order; size when none is left.
  std::size_t Pop() {
    while (mask_ == 0) {
      if (size_ - base_ <= kChunk) return size_;
      base_ += kChunk;
      Load();
    }
    const std::size_t at = base_ + static_cast<std::size_t>(std::countr_zero(mask_));
    mask_ &= mask_ - 1;
    return at;
  }

 private:
  static constexpr std::size_t kChunk = 64;

  // The marks of the chunk at base_, which is inside the text.
  void Load() { mask_ = Marks(base_ == tailAt_ ? tail_ : text_ + base_); }

  // Bit k set iff p[k] is a TAB or a LF, for k < 64.
  static std::uint64_t Marks(const char* p) {
#if BRIVO_READER_SSE2
    const __m128i tab = _mm_set1_epi8(logformat::kSeparator), feed = _mm_set1_epi8(logformat::kLineFeed);
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
      const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, feed));
      m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit))) << (16 * k);
    }
    return m;
#else
    std::uint64_t m = 0;
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full, kOnes = 0x0101010101010101ull;
      // The high bit of each zero byte, exactly: no borrow runs from one byte into the next.
      const auto zeros = [](std::uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); };
      for (int k = 0; k < 8; ++k) {
        std::uint64_t w;
        std::memcpy(&w, p + 8 * k, 8);
        const std::uint64_t hit =
            zeros(w ^ (kOnes * logformat::kSeparator)) | zeros(w ^ (kOnes * logformat::kLineFeed));
        // Byte j's high bit to bit j: the products fall on distinct bits, with no carry.
        m |= (((hit >> 7) * 0x0102040810204080ull) >> 56) << (8 * k);
      }
    } else {
      for (std::size_t k = 0; k < kChunk; ++k)
        if (p[k] == logformat::kSeparator || p[k] == logformat::kLineFeed) m |= std::uint64_t{1} << k;
    }
    return m;
#endif
  }

  const char* text_;
  std::size_t size_;
  std::size_t base_ = 0;  // a multiple of kChunk
  std::uint64_t mask_ = 0;
  std::size_t tailAt_ = SIZE_MAX;
  char tail_[kChunk] = {};
};

}  // namespace brivo
