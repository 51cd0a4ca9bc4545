// SPDX-License-Identifier: MIT
// The action key on a list row: drill down through an entry's tags, open the Next view
// from the end row, a tag's entries from a Next row, and return to the full list.
#pragma once

#include "core/views.h"

namespace brivo {

struct Session;

// RefreshToday, BuildNextList(Today, tag) and ViewKind::Next. Returns the row to select, or
// -1 when no Next view can be shown: then the view lists the same entries as before, though
// EntryList may have been sorted by date on the way (the list must redraw its rows).
int EnterNextView(Session& s, int tag);

enum class ActionKind {
  None,      // nothing applies (no focused row, a row past the end)
  NextView,  // the Next view was opened for nextTag (view.row -1: none could be shown)
  FullList,  // back to all entries
  TagView,   // a tag view was built (ViewKind::ActionTag or ViewKind::NextTag)
};

struct ActionOutcome {
  ActionKind kind = ActionKind::None;
  int nextTag = 0;
  ViewChange view;  // the row to show and the headers to set
};

// The action key on row focusedRow (-1 for none) with ActionTag as the number of
// tags to step through. Changes the view state and answers what the list must show.
ActionOutcome ActionKeyOnRow(Session& s, int focusedRow);

}  // namespace brivo
