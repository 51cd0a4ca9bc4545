// Shell state shared by the commands and the dialogs.
#pragma once

namespace brivo {

// What a modal dialog is told to do, and its answer whether it changed anything.
inline int DialogMode = 0;
// Entry index the entry editor and the tag list of one entry work on; -1 for none.
inline int CurrentEntry = -1;

}  // namespace brivo
