/*
 * Works out where a tag goes in an entry's list, and applies such a placing to the whole view as
 * one change record.
 */
#include "core/tagplacing.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>

#include "core/changes.h"

namespace brivo {

std::size_t PlaceOfTag(int position, std::size_t others) {
  if (position == kTagLast) return others;
  // Raised to at least 1 before subtracting, so the unsigned cast never sees a negative number.
  return std::min(static_cast<std::size_t>(std::max(position, 1) - 1), others);
}

void PlaceTag(Entry& entry, int tag, int position) {
  auto& tags = entry.tags;
  if (tags.empty()) {
    if (position != kTagRemove) tags.push_back(tag);
    return;
  }
  tags.erase(std::remove(tags.begin(), tags.end(), tag), tags.end());
  if (position == kTagRemove) return;
  tags.insert(tags.begin() + static_cast<std::ptrdiff_t>(PlaceOfTag(position, tags.size())), tag);
}

int ApplyTagToView(Session& s, int tag, int position, std::string_view name, Change* applied) {
  std::optional<Change> change = MakeTagChange(s, tag, position, name);
  if (!change || !ApplyChange(s, *change)) return 0;
  // Read from the record before it is moved away, because the tag passed in may be 0.
  const int placed = change->tag.tag;
  if (applied) *applied = std::move(*change);
  return placed;
}

}  // namespace brivo
