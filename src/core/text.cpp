/*
 * Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "aé" gives 2.
 */
#include "core/text.h"

namespace brivo {

int CharCount(std::string_view utf8) {
  int n = 0;
  for (const char c : utf8)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace brivo
