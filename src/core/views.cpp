// SPDX-License-Identifier: MIT
#include "core/views.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/log/logfile.h"
#include "core/log/logwriter.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"

namespace brivo {
namespace {

// Precondition: index lies in 0..EntryCount - 1. Callers test a row or index first; a negative one
// would become a huge unsigned value here.
EntryRecord& EntryAt(Session& s, int index) { return s.EntryList[static_cast<std::size_t>(index)]; }

int EntryCount(const Session& s) { return static_cast<int>(s.EntryList.size()); }

// A view of selected entries: a filter, tag, inverted or tag-edited view.
bool IsSelectionView(const Session& s) { return IsSelectedView(s.ViewMode); }

}  // namespace

// Entry marks, ViewSum and ViewCount stay as they are, so an entry marked before the reset can
// still be found by MarkedEntryRow afterwards.
void ResetViewState(Session& s) {
  s.ViewMode = ViewKind::All;
  s.ViewTag = kNoViewTag;
  s.TagCursor = 0;
  s.ViewIndex.clear();
}

// Rows, not entry indexes, are answered: with ViewIndex {4, 9} and a mark on entry 9 the result is
// 1. The search stops at the first mark and clears only that one, so a second mark would survive
// and be found by the next call.
int MarkedEntryRow(Session& s) {
  if (s.ViewMode == ViewKind::All) {
    const int n = EntryCount(s);
    for (int row = 0; row < n; ++row) {
      if (EntryAt(s, row).mark != kMarkNone) {
        EntryAt(s, row).mark = kMarkNone;
        return row;
      }
    }
    // The end row is one past the last entry, which makes it 0 for an empty log.
    return n;
  }
  const int n = static_cast<int>(s.ViewIndex.size());
  for (int row = 0; row < n; ++row) {
    EntryRecord& e = EntryAt(s, s.ViewIndex[static_cast<std::size_t>(row)]);
    if (e.mark != kMarkNone) {
      e.mark = kMarkNone;
      return row;
    }
  }
  return n;
}

std::string EntryLineOfRow(const Session& s, int row) {
  const int entry = s.EntryOfRow(row);
  return entry >= 0 ? SavedLine(s, s.View(static_cast<std::size_t>(entry))) : std::string();
}

bool MarkEntryOfLine(Session& s, const std::vector<int>& entries, const std::string& line) {
  if (line.empty()) return false;
  for (int index : entries)
    if (SavedLine(s, s.View(static_cast<std::size_t>(index))) == line) {
      s.EntryList[static_cast<std::size_t>(index)].mark = kMarkSelect;
      return true;
    }
  return false;
}

bool ReverseApplies(const Session& s) {
  // A view that already holds every entry is refused because its reverse would have no rows.
  return IsSelectionView(s) && !s.ViewIndex.empty() && s.ViewIndex.size() != s.EntryList.size();
}

void ReverseView(Session& s) {
  // Marks carry the old membership through the rebuild, so one pass over the list is enough. They
  // must be set before the rows are collected anew. With five entries and rows {1, 3} the new rows
  // are {0, 2, 4}. An entry that comes in with a mark of its own counts as in the view and is left
  // out too.
  for (int index : s.ViewIndex) EntryAt(s, index).mark = kMarkInView;
  s.ViewSum = 0;
  s.ViewCount = 0;
  ViewCollector collector;
  BeginViewRows(s, collector);
  const int n = EntryCount(s);
  for (int i = 0; i < n; ++i) {
    EntryRecord& e = EntryAt(s, i);
    if (e.mark != kMarkNone) {
      e.mark = kMarkNone;
    } else {
      CollectViewRow(s, collector, i, 0);
    }
  }
  s.TagCursor = 0;
  s.ViewMode = ViewKind::Reversed;
}

bool ReverseCommand(Session& s) {
  if (!ReverseApplies(s)) return false;
  // Set here because ReverseView changes the mode and the cursor but leaves ViewTag to its caller.
  s.ViewTag = kFilterViewTag;
  ReverseView(s);
  return true;
}

// The end row passes this test, though RemoveViewRow then removes nothing for it and answers row
// -1.
bool DeleteAsks(const Session& s, int focusedRow) { return focusedRow >= 0 && !IsNextView(s.ViewMode); }

ViewChange RemoveViewRow(Session& s, int focusedRow, bool erase, Change* applied) {
  ViewChange change;
  if (focusedRow < 0 || IsNextView(s.ViewMode)) return change;
  const int f = focusedRow;
  const bool inView = s.ViewMode != ViewKind::All;
  int i = 0;
  if (inView) {
    const int n = static_cast<int>(s.ViewIndex.size());
    if (f >= n) return change;
    i = s.ViewIndex[static_cast<std::size_t>(f)];
    // The totals are adjusted while row f is still in ViewIndex. A lone row needs no adjustment:
    // the emptied ViewIndex is what sends the code below back to all entries.
    if (n > 1) {
      RemoveViewRowStats(s, f);
    } else {
      s.ViewIndex.clear();
    }
  } else {
    if (f >= EntryCount(s)) return change;
    i = f;
  }

  bool rowGone = false;
  if (erase) {
    // The record takes the entry's row out of ViewIndex and keeps ViewAnchor on its entry.
    if (std::optional<Change> deleted = MakeDeleteChange(s, i)) {
      // rowGone says whether applying the record already took the row out of ViewIndex. Erasing at
      // f again would then drop the row that followed it.
      rowGone = ApplyBeforeRefresh(s, *deleted);
      if (applied) *applied = std::move(*deleted);
    }
  }

  if (inView && !s.ViewIndex.empty()) {
    auto& rows = s.ViewIndex;
    if (!rowGone) rows.erase(rows.begin() + f);
    const bool actionTagView = IsActionKeyView(s.ViewMode) && s.TagCursor != 0;
    change.headers = Headers::View;
    change.headerCode = actionTagView ? s.ViewTag : kHeaderFiltered;
    const int size = static_cast<int>(rows.size());
    // The row that moved up into f is selected, or the new last one when f was last: of three
    // rows, removing row 2 gives 1 and removing row 0 gives 0.
    change.row = std::max(0, f == size ? f - 1 : f);
    return change;
  }
  if (inView) {
    // The view's last row went: back to all entries.
    ResetViewState(s);
    change.headers = Headers::All;
  }
  // EntryCount is read after the erase, so deleting the last entry selects the one before it, and
  // an emptied log gives 0. After a row was only taken out, i still names that entry in the full
  // list.
  change.row = std::max(0, i == EntryCount(s) ? i - 1 : i);
  return change;
}

ViewChange BackToAllEntries(Session& s, Result saved, bool sort) {
  ViewChange change;
  ResetViewState(s);
  if (sort) SortByDate(s);
  // Intervals are computed on the final order, hence after the sort; the pending flag can then be
  // dropped. The marked row is looked up last, when the view is all entries and the mark has moved
  // with its entry.
  ComputeTagIntervals(s);
  s.RecomputeTagIntervals = false;
  change.row = MarkedEntryRow(s);
  change.headers = Headers::All;
  change.saved = std::move(saved);
  return change;
}

namespace {

// After a save that made its change on a file another program had changed: the view no
// longer fits that file, so the list returns to all entries, the change's entry selected.
ViewChange AfterMerge(Session& s, Result saved) {
  ViewChange change = BackToAllEntries(s, std::move(saved));
  change.merged = true;
  return change;
}

}  // namespace

ViewChange DeleteFocusedRow(Session& s, int focusedRow, Change* applied) {
  if (IsNextView(s.ViewMode)) return {};
  // Read before the removal, since RemoveViewRow switches to all entries itself when a view loses
  // its last row.
  const bool fromAll = s.ViewMode == ViewKind::All;
  Change deleted;
  ViewChange change = RemoveViewRow(s, focusedRow, true, &deleted);
  if (applied) *applied = deleted;
  // Row -1 means nothing was removed, so there is nothing to save.
  if (change.row < 0) return change;
  if (fromAll) return RefreshAfterEntryChange(s, deleted);
  // The view stays; tag intervals wait for the return to all entries.
  SavedChange saved = SaveChange(s, deleted);
  s.RecomputeTagIntervals = true;
  if (saved.merged) return AfterMerge(s, std::move(saved.result));
  change.saved = std::move(saved.result);
  return change;
}

ViewChange TakeRowOut(Session& s, int focusedRow) {
  // Without this guard the all-entries view would get a row to select back although no row can be
  // taken out of it.
  if (!IsSelectionView(s)) return {};
  return RemoveViewRow(s, focusedRow, false);
}

ColumnSortOutcome SortViewByColumn(Session& s, int column, int focusedRow) {
  ColumnSortOutcome outcome;
  if (IsNextView(s.ViewMode) || column < 1 || column > 4) return outcome;
  SortByColumnSettings(s, column);

  const bool inView = s.ViewMode != ViewKind::All;
  const int f = focusedRow;
  if (inView) {
    // Sorting changes the indexes, so ViewIndex is turned into marks that travel with the entries.
    // The focused row is marked after this loop because its kMarkSelect must replace kMarkInView.
    for (int index : s.ViewIndex) EntryAt(s, index).mark = kMarkInView;
    if (f >= 0 && f < static_cast<int>(s.ViewIndex.size())) {
      EntryAt(s, s.ViewIndex[static_cast<std::size_t>(f)]).mark = kMarkSelect;
    }
  } else if (f >= 0 && f < EntryCount(s)) {
    EntryAt(s, f).mark = kMarkSelect;
  }

  SortEntries(s);

  if (inView) {
    // Same rows in the new order; the totals do not change.
    ViewCollector collector;
    collector.countTotals = false;
    BeginViewRows(s, collector);
    const int n = EntryCount(s);
    for (int i = 0; i < n; ++i) {
      EntryRecord& e = EntryAt(s, i);
      if (e.mark == kMarkNone) continue;
      // Only the membership mark is cleared. The focused entry keeps kMarkSelect so that
      // MarkedEntryRow can find it in the rebuilt rows: with A, B, C, rows {0, 2} and C focused,
      // sorting to C, B, A keeps rows {0, 2} and answers row 0.
      if (e.mark == kMarkInView) e.mark = kMarkNone;
      CollectViewRow(s, collector, i, 0);
    }
    outcome.ivalHeader = ComputeViewAverage(s);
    outcome.setIvalHeader = true;
  }
  outcome.row = MarkedEntryRow(s);
  outcome.sorted = true;
  SortByColumnToggle(s);
  return outcome;
}

namespace {

// The row of the entry an add just put in, its mark cleared, when it is still where the add
// put it; otherwise MarkedEntryRow's: a log of a million entries is not walked for the one
// just added.
int AddedEntryRow(Session& s, const Change& applied, bool merged) {
  const int to = applied.entry.to;
  const bool adds = applied.kind == ChangeKind::Add || applied.kind == ChangeKind::Duplicate ||
                    applied.kind == ChangeKind::Import;
  // The index in the record dates from before the sort and holds only if the marked entry is still
  // there. After a merge the list is another one, so the index is not tried.
  if (adds && !merged && to >= 0 && to < EntryCount(s) && EntryAt(s, to).mark == kMarkSelect) {
    EntryAt(s, to).mark = kMarkNone;
    return to;
  }
  return MarkedEntryRow(s);
}

}  // namespace

ViewChange RefreshAfterEntryChange(Session& s, const Change& applied) {
  ViewChange change;
  s.RefreshToday();
  ResetViewState(s);
  // Sorted before the save, so that the entries are already in date order when SaveChange runs.
  SortByDate(s);
  SavedChange saved = SaveChange(s, applied);
  change.saved = std::move(saved.result);
  change.merged = saved.merged;
  if (saved.merged) SortByDate(s);  // the other writer's order
  ComputeTagIntervals(s);
  change.row = AddedEntryRow(s, applied, saved.merged);
  change.headers = Headers::All;
  return change;
}

ViewChange RefreshAfterTagIns(Session& s, int focusedRow, const Change& applied) {
  ViewChange change;
  SavedChange saved = SaveChange(s, applied);
  if (saved.merged) return AfterMerge(s, std::move(saved.result));
  change.saved = std::move(saved.result);
  // The rows are kept without a new sort or new intervals here; row stays -1, so the list is only
  // focused.
  if (IsSelectionView(s)) {
    s.ViewTag = kEditedViewTag;
    s.ViewMode = ViewKind::TagEdited;
    s.TagCursor = 0;
    change.headers = Headers::View;
    change.headerCode = kHeaderFiltered;
    return change;
  }
  const int n = EntryCount(s);
  // The mark lets the entry be found again after the date sort in BackToAllEntries. A focus on the
  // end row or on none falls back to the last entry; an empty log marks nothing.
  if (n > 0) EntryAt(s, focusedRow >= 0 && focusedRow < n ? focusedRow : n - 1).mark = kMarkSelect;
  return BackToAllEntries(s, std::move(change.saved));
}

int ApplyTagToView(Session& s, int tag, int position, std::string_view name, Change* applied) {
  std::optional<Change> change = MakeTagChange(s, tag, position, name);
  if (!change || !ApplyChange(s, *change)) return 0;
  // Taken from the record, not from the argument, as tag may be 0 when the tag is given by name.
  // It is read before the record is moved into applied.
  const int placed = change->tag.tag;
  if (applied) *applied = std::move(*change);
  return placed;
}

}  // namespace brivo
