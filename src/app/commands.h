// SPDX-License-Identifier: MIT
// Every command of the menus, the bar, the context menu and the desktop keys.
#pragma once

#include <string>

#include "core/views.h"

namespace brivo {

struct Change;
struct UndoStep;

// Runs command id (kCmdView..kCmdNext); ids the table does not hold do nothing.
void OnCommand(int id);

// After entries were added, edited, duplicated, pasted or deleted from the full list
// (`applied`, the change's record): back to all entries, sorted, saved, tag intervals
// recomputed, the marked entry selected. With step (made before the change), the change
// goes on the undo history.
void EntryChangeRefresh(const Change& applied, UndoStep* step = nullptr);

// Shows what a change of entries came to (ApplyViewChange), says when it was made on a
// file another program had changed, and offers Save As when the log may not be written.
void ShowEntryChange(ViewChange change);

// What Open does with the path chosen: path becomes the log in use (and the one the next
// start opens), or the list stays and the reason is shown.
void OpenLogFile(const std::string& path);

// Paste of text (the clipboard's, or a line dropped on the window): its first line as a new entry.
void PasteLine(const std::string& text);

// Save As for a log that cannot be saved where it is: the chosen file is written and becomes
// the log in use.
void SaveLogElsewhere();

// A double-click on row (the focused row): Edit on an entry, View on a Next row or an end row.
void OnRowDoubleClick(int row);

// The context menu at globalPos (right-click, press-and-hold, or the action key held).
void OnContextMenu(int globalX, int globalY);

}  // namespace brivo
