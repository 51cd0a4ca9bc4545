// SPDX-License-Identifier: MIT
// The main list's five columns: widths from the settings, the Subj column taking the free
// width, and header texts that double as the status line.
#pragma once

#include <string>

namespace brivo {

// Sets up the five columns of mainList with the widths of the settings (column 0 hidden).
void CreateColumns();
// Sets the widths again from the settings; the Subj column gets what ListWidth leaves
// beside the others (WidthSubj only records it).
void ApplyColumnWidths();
// Reads the widths of columns 1..4 into the settings; WidthScrl becomes what ListWidth
// leaves beside them, never below 0.
void SaveColumnWidths();
void SetColumnHeader(int column, const std::string& text);
// Headers of the all-entries view: "Ival", "Subj:<entries>", "Num".
void ShowAllHeaders();
// Headers of a view: code kHeaderNext or below the Next view, -99..0 a filtered view, > 0 the
// tag view of that tag index.
void ShowViewHeaders(int code);
// The text column's header currently shows; for tests.
std::string ColumnHeader(int column);

}  // namespace brivo
