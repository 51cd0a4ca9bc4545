// SPDX-License-Identifier: MIT
// The colours of the main list's rows, by how their date relates to today.
#pragma once

#include "core/base/options.h"

namespace brivo {

struct Session;

struct RowColour {
  ColorRef text;
  ColorRef background;
};

// The colours of a row dated `date` (DateKey) with DayNumber `day`, seen from Today and Now.
RowColour RowColours(const Session& s, int day, int date);
// The colours of any list row of the current view: the end row's, an entry's by its date,
// a Next row's by its predicted day. A row outside the view gets CrEndTx on CrListBk.
RowColour RowColoursOfRow(const Session& s, int row);

}  // namespace brivo
