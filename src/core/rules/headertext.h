// SPDX-License-Identifier: MIT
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
// Header codes besides ViewTag's values (a tag index or one of kNoViewTag, kEditedViewTag,
// kFilterViewTag in core/session.h).
inline constexpr int kHeaderFiltered = -1;  // a filtered view
inline constexpr int kHeaderNext = -100;    // the Next view

// A view by its header code: 1 or more a tag view of that tag index, 0 to -99 a filtered
// view, kHeaderNext or below the Next view with tagRows tag rows. Computes ViewAverage for
// entry views.
HeaderTexts ViewHeaderTexts(Session& s, int code, int tagRows);

}  // namespace brivo
