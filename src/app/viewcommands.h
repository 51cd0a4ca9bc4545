// SPDX-License-Identifier: MIT
// Switching between all entries, filtered and tag views and the Next view.
#pragma once

namespace brivo {

// Shows the view a view-building dialog or ReverseView left in ViewMode and ViewIndex.
void ShowView();
// Builds the Next view and selects the row of tag (0: the today row); leaves the view as it
// was when no Next view can be shown.
void OpenNextView(int tag);

void CmdHome();
void CmdFilter();
void CmdTagList();
void CmdTag();
void CmdReverse();
void CmdOut();
void CmdNext();

}  // namespace brivo
