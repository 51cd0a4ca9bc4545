// SPDX-License-Identifier: MIT
// The tag lists (kTemplateTagList all tags, sorted; kTemplateEntryTags one entry's tags, in
// its order): pick a tag for the entry editor, or for the view of a tag. Its entry points are the two
// TagListDialog (dialogs/dialogs.h).
#pragma once

namespace brivo {

inline constexpr int kTagListBox = 1015;

}  // namespace brivo
