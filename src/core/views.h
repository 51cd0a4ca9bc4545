// SPDX-License-Identifier: MIT
// The platform-free halves of the view commands: the list asks the user, calls these and
// shows what they answer (rows with ShowRows, headers with ShowAllHeaders/ShowViewHeaders).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace brivo {

struct Change;
struct Session;

// Which headers the list must set after a change of the view.
enum class Headers {
  Keep,  // leave them as they are
  All,   // ShowAllHeaders
  View,  // ShowViewHeaders(headerCode)
};

// Tell what the save said, set the headers, then show row (ShowRows); row -1 means only
// focus the list.
struct ViewChange {
  int row = -1;
  Headers headers = Headers::Keep;
  int headerCode = 0;   // the ShowViewHeaders code when headers is View (kHeaderNext: the Next view)
  Result saved;         // the save of a change of entries; success when nothing was saved
  bool merged = false;  // the file had changed on disk: the log is its new version with the change
};

// Back to all entries: ViewKind::All, kNoViewTag, TagCursor 0, ViewIndex empty. The headers
// are the caller's (ShowAllHeaders).
void ResetViewState(Session& s);

// The row ShowMarkedEntry selects: the first row of the current entry view whose entry has
// a nonzero mark (that mark is cleared), else the end row.
int MarkedEntryRow(Session& s);

// All entries again, sorted by date (else the caller sorted them), intervals recomputed,
// the marked entry (or the end row) selected; saved is what the save said.
ViewChange BackToAllEntries(Session& s, Result saved, bool sort = true);

// The focused entry across a reload: the saved line of row's entry (empty for a row that
// holds none), found again by MarkEntryOfLine among the rows of the reloaded log.
std::string EntryLineOfRow(const Session& s, int row);
// Marks the first of entries (indexes) whose saved line is line to be selected
// (MarkedEntryRow); false, marking nothing, when none is or line is empty.
bool MarkEntryOfLine(Session& s, const std::vector<int>& entries, const std::string& line);

// True iff the Reverse command applies: a view of selected entries (IsSelectedView(ViewMode))
// with at least one row and fewer rows than EntryList has entries.
bool ReverseApplies(const Session& s);
// Replaces ViewIndex by the entries not in it, in EntryList order (viewInterval 0 on the
// first row), recomputes ViewSum and ViewCount; TagCursor 0, ViewKind::Reversed.
void ReverseView(Session& s);
// The Reverse command's core: when it applies, kFilterViewTag and ReverseView; returns true
// iff it did so (the caller then runs ShowView).
bool ReverseCommand(Session& s);

// True iff Del on focusedRow asks "Delete the data." before DeleteFocusedRow: a row is
// focused (the end row too) outside the Next view.
bool DeleteAsks(const Session& s, int focusedRow);

// Removes the focused row f: erase true is Del (erases the entry; the window has asked),
// false is Out (takes the row out of the view only). Keeps the view's totals, the
// following row's viewInterval and ViewAnchor in step; returns to all entries when the
// view's last row goes. Answers the row to select next, or row -1 when nothing was removed.
// Saves nothing. An erase is one Delete change record, handed back in `applied` when given.
ViewChange RemoveViewRow(Session& s, int focusedRow, bool erase, Change* applied = nullptr);

// The Del command once the user agreed: RemoveViewRow, then in the all-entries view
// RefreshAfterEntryChange (the end row is selected), in a view: save the log, set
// RecomputeTagIntervals and keep the view (all entries after a merge with a changed file).
ViewChange DeleteFocusedRow(Session& s, int focusedRow, Change* applied = nullptr);
// The Out command: RemoveViewRow without erasing, only in views of selected entries.
ViewChange TakeRowOut(Session& s, int focusedRow);

// A click on list column 1..4 in an entry view: sorts EntryList, rebuilds the view in the
// new order (same rows, first viewInterval 0, totals untouched) and answers the row that
// keeps the focused entry (the end row without one). setIvalHeader says column 2's header
// must become ivalHeader (a view of selected entries). sorted false: the click does not apply.
struct ColumnSortOutcome {
  bool sorted = false;
  int row = -1;
  bool setIvalHeader = false;
  std::string ivalHeader;
};
ColumnSortOutcome SortViewByColumn(Session& s, int column, int focusedRow);

// After entries were added, edited, duplicated, pasted or deleted (`applied`, the change's
// record): RefreshToday, back to all entries, SortByDate, save CurrentFile (SaveChange:
// onto the file's new version when another program changed it), ComputeTagIntervals.
// Answers the row to select (the marked entry's, else the end row), all headers, and the
// save's result: a failed save keeps the entries, and the next change saves again.
ViewChange RefreshAfterEntryChange(Session& s, const Change& applied);

// Applies PlaceTag to every entry of the view (all entries in ViewKind::All) as one
// MakeTagChange record, and sets RecomputeTagIntervals. tag 0 means the tag named name,
// registered when new (never for removal; a TAB or line break in it becomes a space).
// Returns the tag's index, or 0 when nothing was done (an empty view, removal of tag 0, a
// tag outside TagNames, a view row outside EntryList); the record applied goes to `applied`
// when given.
int ApplyTagToView(Session& s, int tag, int position, std::string_view name, Change* applied = nullptr);

// After ApplyTagToView changed tags (it answered a tag, and `applied`): saves CurrentFile
// (SaveChange); when that made the change on a file changed on disk, all entries again.
// In a view of selected entries the rows stay (ViewKind::TagEdited, kEditedViewTag, kHeaderFiltered,
// row -1: only focus the list); in the all-entries view the focused entry (or the last one)
// is selected again after re-sorting and recomputing the tag intervals.
ViewChange RefreshAfterTagIns(Session& s, int focusedRow, const Change& applied);

}  // namespace brivo
