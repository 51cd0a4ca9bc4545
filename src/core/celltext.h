// The texts of the main list's cells, computed on demand from the s.
#pragma once

#include <string>
#include <string_view>

#include "core/services.h"

namespace brivo {

struct Session;

// The Date cell: a relative "[5m]14:30" within a day of now, else month/day and weekday
// (from weekdays, seven equal slices, Sunday first) for dates of now's year or the bare year, with a "[days
// ago]" prefix when dayCount != 0.
std::string DateCellText(int date, int time, int day, int today, int dayCount, const SystemTime& now,
                         std::string_view weekdays);
// The text of list column 1..4 of `row` in the current view; empty for column 0, for
// other columns and for rows outside the view.
std::string CellText(const Session& s, int row, int column);
// Appends CellText(row, column) to out: a whole list is written without a string per cell.
void AppendCellText(const Session& s, int row, int column, std::string& out);

}  // namespace brivo
