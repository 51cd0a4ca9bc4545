// SPDX-License-Identifier: MIT
// Putting one tag on an entry, or taking it off, at the tag insertion's positions.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/model/session.h"

namespace brivo {

// Tag positions of the tag insertion dialog.
inline constexpr int kTagRemove = 0;
inline constexpr int kTagFirst = 1;
inline constexpr int kTagSecond = 2;
inline constexpr int kTagThird = 3;
inline constexpr int kTagLast = 4;

// Removes every occurrence of tag from entry.tags, then (position not 0) puts it back
// once: at index position - 1 (the end when the list is shorter), or last for position 4.
void PlaceTag(TagIndexes& tags, int tag, int position);
inline void PlaceTag(Entry& entry, int tag, int position) { PlaceTag(entry.tags, tag, position); }
// Where PlaceTag puts the tag (position not 0) among `others` other tags.
std::size_t PlaceOfTag(int position, std::size_t others);

}  // namespace brivo
