// Every command of the menus, the bar, the context menu and the desktop keys.
#pragma once

namespace brivo {

// Runs command id (kCmdView..kCmdNext); ids the table does not hold do nothing.
void OnCommand(int id);

// After entries were added, edited, duplicated, pasted or deleted from the full list:
// back to all entries, sorted, saved, tag intervals recomputed, the marked entry selected.
void EntryChangeRefresh();

// The context menu at globalPos (right-click, press-and-hold, or the action key held).
void OnContextMenu(int globalX, int globalY);

}  // namespace brivo
