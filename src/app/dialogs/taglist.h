// The tag lists (templates 112 all tags, sorted; 113 one entry's tags, in its order): pick
// a tag for the entry editor, or show the view of a tag. Its entry point is TagListDialog
// (dialogs/dialogs.h).
#pragma once

namespace brivo {

inline constexpr int kTagListBox = 1015;

}  // namespace brivo
