// SPDX-License-Identifier: MIT
#include "core/model/tagplacing.h"

#include <algorithm>
#include <cstddef>

namespace brivo {

// Rewrites a tag list so that the tag stands once at an index counted among the other tags.
std::size_t PlaceOfTag(int position, std::size_t others) {
  if (position == kTagLast) return others;
  // Position 3 with one other tag gives min(2, 1) = 1.
  return std::min(static_cast<std::size_t>(std::max(position, 1) - 1), others);
}

void PlaceTag(TagIndexes& tags, int tag, int position) {
  if (tags.empty()) {
    if (position != kTagRemove) tags.push_back(tag);
    return;
  }
  tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end());
  if (position == kTagRemove) return;
  tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(PlaceOfTag(position, tags.size())), tag);
}

}  // namespace brivo
