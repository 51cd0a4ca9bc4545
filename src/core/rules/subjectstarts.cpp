// SPDX-License-Identifier: MIT
#include "core/rules/subjectstarts.h"

// The processor's own population count where it has one.
#if defined(__GNUC__) && defined(__x86_64__)
#define BRIVO_SUBJECTSTARTS_POPCNT 1
#endif

namespace brivo {
namespace {

// Writes running counts of set bits, one per word, and returns the final total; RankWords picks
// this portable loop or the popcnt one, which give equal results.
std::size_t RankWordsOf(const std::uint64_t* starts, std::size_t count, std::size_t before,
                        std::size_t* rank) {
  for (std::size_t w = 0; w < count; ++w) {
    // Stored before adding: with before at 5, words holding 2 and 3 bits get ranks 5 and 7, and 10
    // is returned.
    rank[w] = before;
    before += Ones(starts[w]);
  }
  return before;
}
#ifdef BRIVO_SUBJECTSTARTS_POPCNT
// Compiled for popcnt whatever the rest targets, so it may run only after the processor check in
// RankWords.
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
}  // namespace

std::size_t RankWords(const std::uint64_t* starts, std::size_t count, std::size_t before, std::size_t* rank) {
#ifdef BRIVO_SUBJECTSTARTS_POPCNT
  // Static, so the processor is asked only once.
  static const bool counts = __builtin_cpu_supports("popcnt");
  if (counts) return RankWordsCounting(starts, count, before, rank);
#endif
  return RankWordsOf(starts, count, before, rank);
}

}  // namespace brivo
