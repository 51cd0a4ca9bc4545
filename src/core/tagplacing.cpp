#include "core/tagplacing.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace brivo {

std::size_t PlaceOfTag(int position, std::size_t others) {
  if (position == kTagLast) return others;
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

int ApplyTagToView(Session& s, int tag, int position, std::string_view name) {
  const bool all = s.ViewMode == kViewAll;
  if (all ? s.EntryList.empty() : s.ViewIndex.empty()) return 0;
  if (tag == 0) {
    if (position == kTagRemove) return 0;
    // A TAB or line break would split the log line the name is saved in.
    std::string clean(name);
    std::replace_if(clean.begin(), clean.end(), [](char ch) { return ch == '\t' || ch == '\r' || ch == '\n'; }, ' ');
    tag = s.FindOrAddTag(clean);
    if (tag == 0) return 0;  // an empty name names no tag
  }
  if (all) {
    for (Entry& e : s.EntryList) PlaceTag(e, tag, position);
  } else {
    for (int row : s.ViewIndex) PlaceTag(s.EntryList[static_cast<std::size_t>(row)], tag, position);
  }
  s.RecomputeTagIntervals = true;
  return tag;
}

}  // namespace brivo
