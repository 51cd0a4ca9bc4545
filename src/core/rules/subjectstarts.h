// SPDX-License-Identifier: MIT
// Rank and select over the entry store's subject starts (a bit for each byte of its text
// where a subject starts): how many subjects start before a place, and where the one a
// place lies in starts.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace brivo {

// The bits set in w; std::popcount is a library call where the target may lack the
// instruction.
inline std::size_t Ones(std::uint64_t w) {
  w -= (w >> 1) & 0x5555555555555555ull;
  w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
  w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
  return static_cast<std::size_t>((w * 0x0101010101010101ull) >> 56);
}

// For each of count words of starts, sets rank[w] to before plus the starts in the words
// before starts[w]; answers that for all count words.
std::size_t RankWords(const std::uint64_t* starts, std::size_t count, std::size_t before, std::size_t* rank);

// The subjects that start before word to, given that rank of them start before word from
// (from > to): counted back.
inline std::size_t RankBefore(const std::uint64_t* starts, std::size_t from, std::size_t to,
                              std::size_t rank) {
  for (std::size_t w = to; w < from; ++w) rank -= Ones(starts[w]);
  return rank;
}

// The last subject start at or before byte at of the text; 0 for none.
inline std::size_t StartAtOrBefore(const std::uint64_t* starts, std::size_t at) {
  std::size_t word = at / 64;
  std::uint64_t w = starts[word] & (~std::uint64_t{0} >> (63 - at % 64));
  while (w == 0) {
    if (word == 0) return 0;
    w = starts[--word];
  }
  return word * 64 + 63 - static_cast<std::size_t>(std::countl_zero(w));
}

}  // namespace brivo
