// The texts of the list's column headers, which name the view and carry its totals.
#pragma once

#include <array>
#include <string>

namespace brivo {

struct Session;

// Header texts of columns 1..4 (index 0 is column 1).
using HeaderTexts = std::array<std::string, 4>;

// The all-entries view: "Date", "Ival", "Subj:<entries>", "Num".
HeaderTexts AllHeaderTexts(const Session& s);
// A view by its header code: 1 or more a tag view of that tag index, 0 to -99 a filtered
// view, below -99 the Next view with tagRows tag rows. Computes ViewAverage for entry views.
HeaderTexts ViewHeaderTexts(Session& s, int code, int tagRows);

}  // namespace brivo
