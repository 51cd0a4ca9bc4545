// Putting one tag on, or taking it off, every entry of the view shown.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/session.h"

namespace brivo {

struct Change;

// Tag positions of the tag insertion dialog.
inline constexpr int kTagRemove = 0;
inline constexpr int kTagFirst = 1;
inline constexpr int kTagSecond = 2;
inline constexpr int kTagThird = 3;
inline constexpr int kTagLast = 4;

// Removes every occurrence of tag from entry.tags, then (position not 0) puts it back
// once: at index position - 1 (the end when the list is shorter), or last for position 4.
void PlaceTag(Entry& entry, int tag, int position);
// Where PlaceTag puts the tag (position not 0) among `others` other tags.
std::size_t PlaceOfTag(int position, std::size_t others);

// Applies PlaceTag to every entry of the view (all entries in kViewAll) as one
// MakeTagChange record, and sets RecomputeTagIntervals. tag 0 means the tag named name,
// registered when new (never for removal; a TAB or line break in it becomes a space).
// Returns the tag's index, or 0 when nothing was done (an empty view, removal of tag 0, a
// tag outside TagNames, a view row outside EntryList); the record applied goes to `applied`
// when given.
int ApplyTagToView(Session& s, int tag, int position, std::string_view name, Change* applied = nullptr);

}  // namespace brivo
