// SPDX-License-Identifier: MIT
// The character data of a build without libutf8proc (the Windows build): tables of the
// common scripts, kept small. Letters outside them keep their case, and only the main East
// Asian blocks and the common emoji count as wide.
#include <array>
#include <cstddef>
#include <utility>

#include "core/base/unicode.h"

namespace brivo {
namespace {

// Blocks where capitals and small letters alternate, the capital first.
struct PairRange {
  char32_t first;
  char32_t last;   // inclusive
  bool evenUpper;  // true: the capitals sit on even code points
};

constexpr PairRange kPairRanges[] = {
    {0x0100, 0x012F, true},  {0x0132, 0x0137, true}, {0x0139, 0x0148, false}, {0x014A, 0x0177, true},
    {0x0179, 0x017E, false}, {0x0182, 0x0185, true}, {0x01A0, 0x01A5, true},  {0x01CD, 0x01DC, false},
    {0x01DE, 0x01EF, true},  {0x01F8, 0x021F, true}, {0x0222, 0x0233, true},  {0x0246, 0x024F, true},
    {0x0370, 0x0373, true},  {0x03D8, 0x03EF, true}, {0x0460, 0x0481, true},  {0x048A, 0x04BF, true},
    {0x04C1, 0x04CE, false}, {0x04D0, 0x052F, true}, {0x1E00, 0x1E95, true},  {0x1EA0, 0x1EFF, true},
};

struct Single {
  char32_t upper;
  char32_t lower;
};

// Letters whose small form lies elsewhere; sorted by capital.
constexpr Single kSingles[] = {
    {0x0130, 0x0069}, {0x0178, 0x00FF}, {0x0181, 0x0253}, {0x0186, 0x0254}, {0x0187, 0x0188},
    {0x0189, 0x0256}, {0x018A, 0x0257}, {0x018B, 0x018C}, {0x018E, 0x01DD}, {0x018F, 0x0259},
    {0x0190, 0x025B}, {0x0191, 0x0192}, {0x0193, 0x0260}, {0x0194, 0x0263}, {0x0196, 0x0269},
    {0x0197, 0x0268}, {0x0198, 0x0199}, {0x019C, 0x026F}, {0x019D, 0x0272}, {0x019F, 0x0275},
    {0x01A6, 0x0280}, {0x01A7, 0x01A8}, {0x01A9, 0x0283}, {0x01AC, 0x01AD}, {0x01AE, 0x0288},
    {0x01AF, 0x01B0}, {0x01B1, 0x028A}, {0x01B2, 0x028B}, {0x01B3, 0x01B4}, {0x01B5, 0x01B6},
    {0x01B7, 0x0292}, {0x01B8, 0x01B9}, {0x01BC, 0x01BD}, {0x01C4, 0x01C6}, {0x01C5, 0x01C6},
    {0x01C7, 0x01C9}, {0x01C8, 0x01C9}, {0x01CA, 0x01CC}, {0x01CB, 0x01CC}, {0x01F1, 0x01F3},
    {0x01F2, 0x01F3}, {0x01F4, 0x01F5}, {0x01F6, 0x0195}, {0x01F7, 0x01BF}, {0x0220, 0x019E},
    {0x023A, 0x2C65}, {0x023B, 0x023C}, {0x023D, 0x019A}, {0x023E, 0x2C66}, {0x0241, 0x0242},
    {0x0243, 0x0180}, {0x0244, 0x0289}, {0x0245, 0x028C}, {0x0376, 0x0377}, {0x037F, 0x03F3},
    {0x0386, 0x03AC}, {0x0388, 0x03AD}, {0x0389, 0x03AE}, {0x038A, 0x03AF}, {0x038C, 0x03CC},
    {0x038E, 0x03CD}, {0x038F, 0x03CE}, {0x03CF, 0x03D7}, {0x03F4, 0x03B8}, {0x03F7, 0x03F8},
    {0x03F9, 0x03F2}, {0x03FA, 0x03FB}, {0x03FD, 0x037B}, {0x03FE, 0x037C}, {0x03FF, 0x037D},
    {0x04C0, 0x04CF}, {0x1E9E, 0x00DF}, {0x2126, 0x03C9}, {0x212A, 0x006B}, {0x212B, 0x00E5},
};

constexpr char32_t LowerSingle(char32_t c) {
  std::size_t lo = 0, hi = std::size(kSingles);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (kSingles[mid].upper < c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo < std::size(kSingles) && kSingles[lo].upper == c ? kSingles[lo].lower : c;
}

constexpr std::array<unsigned char, 128> MakeAsciiLower() {
  std::array<unsigned char, 128> t{};
  for (int i = 0; i < 128; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return t;
}
constexpr std::array<unsigned char, 128> kAsciiLower = MakeAsciiLower();

constexpr char32_t LowerSlow(char32_t c) {
  if (c < 0x80) return kAsciiLower[c];
  if (c < 0x100) {
    // Latin-1 capitals, but not the multiplication sign.
    return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
  }
  if (c >= 0x0391 && c <= 0x03AB && c != 0x03A2) return c + 0x20;  // Greek
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;                 // Cyrillic Ѐ..Џ
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;                 // Cyrillic А..Я
  if (c >= 0x0531 && c <= 0x0556) return c + 0x30;                 // Armenian
  if (c >= 0x10A0 && c <= 0x10C5) return c + 0x1C60;               // Georgian
  if (c >= 0x1F08 && c <= 0x1F6F) {
    // Greek with breathings: capitals are the upper eight of each sixteen.
    const char32_t low = c & 0xF;
    const bool assigned = !((c >= 0x1F1E && c <= 0x1F1F) || (c >= 0x1F4E && c <= 0x1F4F) ||
                            (c >= 0x1F58 && c <= 0x1F5F && (c & 1) == 0));
    if (low >= 8 && assigned) return c - 8;
    return c;
  }
  if (c >= 0x2160 && c <= 0x216F) return c + 0x10;  // Roman numerals
  if (c >= 0x24B6 && c <= 0x24CF) return c + 0x1A;  // circled letters
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width Latin
  for (const PairRange& r : kPairRanges) {
    if (c < r.first) break;
    if (c <= r.last) return ((c & 1) == 0) == r.evenUpper ? c + 1 : c;
  }
  return LowerSingle(c);
}

}  // namespace

char32_t LowerCodePoint(char32_t c) { return LowerSlow(c); }

int CharColumns(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kWide[] = {
      {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
      {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
      {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
  };
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F)) return 0;
  for (const auto& [lo, hi] : kWide)
    if (c >= lo && c <= hi) return 2;
  return 1;
}

}  // namespace brivo
