#include "core/views.h"

#include <algorithm>
#include <cstddef>

#include "core/ordering.h"
#include "core/store.h"
#include "core/services.h"
#include "core/logfile.h"
#include "core/settings.h"

namespace brivo {
namespace {

Entry& EntryAt(int index) { return store.EntryList[static_cast<std::size_t>(index)]; }

int EntryCount() { return static_cast<int>(store.EntryList.size()); }

// A view of selected entries: a filter, tag, inverted or tag-edited view.
bool IsSelectionView() { return store.ViewMode > kViewAll && store.ViewMode < kViewNext; }

// Keeps ViewAnchor on the same entry while entry `erased` leaves EntryList.
void FollowAnchorAcrossErase(int erased) {
  if (store.ViewAnchor == erased) {
    store.ViewAnchor = -1;
  } else if (store.ViewAnchor > erased) {
    --store.ViewAnchor;
  }
}

}  // namespace

void ResetViewState() {
  store.ViewMode = kViewAll;
  store.ViewTag = 0;
  store.TagCursor = 0;
  store.ViewIndex.clear();
}

int MarkedEntryRow() {
  if (store.ViewMode == kViewAll) {
    const int n = EntryCount();
    for (int row = 0; row < n; ++row) {
      if (EntryAt(row).mark != 0) {
        EntryAt(row).mark = 0;
        return row;
      }
    }
    return n;
  }
  const int n = static_cast<int>(store.ViewIndex.size());
  for (int row = 0; row < n; ++row) {
    Entry& e = EntryAt(store.ViewIndex[static_cast<std::size_t>(row)]);
    if (e.mark != 0) {
      e.mark = 0;
      return row;
    }
  }
  return n;
}

bool ReverseApplies() {
  return IsSelectionView() && !store.ViewIndex.empty() &&
         store.ViewIndex.size() != store.EntryList.size();
}

void ReverseView() {
  for (int index : store.ViewIndex) EntryAt(index).mark = 2;
  store.ViewSum = 0;
  store.ViewCount = 0;
  ViewCollector collector;
  BeginViewRows(collector);
  const int n = EntryCount();
  for (int i = 0; i < n; ++i) {
    Entry& e = EntryAt(i);
    if (e.mark != 0) {
      e.mark = 0;
    } else {
      CollectViewRow(collector, i, 0);
    }
  }
  store.TagCursor = 0;
  store.ViewMode = kViewReversed;
}

bool ReverseCommand() {
  if (!ReverseApplies()) return false;
  store.ViewTag = -10;
  ReverseView();
  return true;
}

ViewChange RemoveViewRow(int focusedRow, bool erase) {
  ViewChange change;
  if (focusedRow < 0 || store.ViewMode >= kViewNext) return change;
  if (erase && ShowMessage("Delete the data.", "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) ==
                   MsgResult::Cancel) {
    return change;
  }
  const int f = focusedRow;
  const bool inView = store.ViewMode != kViewAll;
  int i = 0;
  if (inView) {
    const int n = static_cast<int>(store.ViewIndex.size());
    if (f >= n) return change;
    i = store.ViewIndex[static_cast<std::size_t>(f)];
    if (n > 1) {
      RemoveViewRowStats(f);
    } else {
      store.ViewIndex.clear();
    }
  } else {
    if (f >= EntryCount()) return change;
    i = f;
  }

  if (erase) {
    EraseEntry(i);
    FollowAnchorAcrossErase(i);
  }

  if (inView && !store.ViewIndex.empty()) {
    auto& rows = store.ViewIndex;
    if (erase) {
      for (int& row : rows) {
        if (row > i) --row;
      }
    }
    rows.erase(rows.begin() + f);
    const bool actionTagView = store.ViewMode < kViewFilter && store.TagCursor != 0;
    change.headers = Headers::View;
    change.headerCode = actionTagView ? store.ViewTag : -1;
    const int size = static_cast<int>(rows.size());
    change.row = std::max(0, f == size ? f - 1 : f);
    return change;
  }
  if (inView) {
    // The view's last row went: back to all entries.
    ResetViewState();
    change.headers = Headers::All;
  }
  change.row = std::max(0, i == EntryCount() ? i - 1 : i);
  return change;
}

ViewChange DeleteFocusedRow(int focusedRow) {
  if (store.ViewMode >= kViewNext) return {};
  const bool fromAll = store.ViewMode == kViewAll;
  ViewChange change = RemoveViewRow(focusedRow, true);
  if (change.row < 0) return change;
  if (fromAll) {
    change.row = RefreshAfterEntryChange();
    change.headers = Headers::All;
    return change;
  }
  // The view stays; tag intervals wait for the return to all entries.
  SaveLogFile(CurrentFile, false);
  store.RecomputeTagIntervals = true;
  return change;
}

ViewChange TakeRowOut(int focusedRow) {
  if (!IsSelectionView()) return {};
  return RemoveViewRow(focusedRow, false);
}

ColumnSortOutcome SortViewByColumn(int column, int focusedRow) {
  ColumnSortOutcome outcome;
  if (store.ViewMode >= kViewNext || column < 1 || column > 4) return outcome;
  SortByColumnSettings(column);

  const bool inView = store.ViewMode != kViewAll;
  const int f = focusedRow;
  if (inView) {
    for (int index : store.ViewIndex) EntryAt(index).mark = 2;
    if (f >= 0 && f < static_cast<int>(store.ViewIndex.size())) {
      EntryAt(store.ViewIndex[static_cast<std::size_t>(f)]).mark = 1;
    }
  } else if (f >= 0 && f < EntryCount()) {
    EntryAt(f).mark = 1;
  }

  SortEntries();

  if (inView) {
    // Same rows in the new order; the totals do not change.
    ViewCollector collector;
    collector.countTotals = false;
    BeginViewRows(collector);
    const int n = EntryCount();
    for (int i = 0; i < n; ++i) {
      Entry& e = EntryAt(i);
      if (e.mark == 0) continue;
      if (e.mark == 2) e.mark = 0;
      CollectViewRow(collector, i, 0);
    }
    outcome.ivalHeader = ComputeViewAverage();
    outcome.setIvalHeader = true;
  }
  outcome.row = MarkedEntryRow();
  outcome.sorted = true;
  SortByColumnToggle();
  return outcome;
}

int RefreshAfterEntryChange() {
  RefreshToday();
  ResetViewState();
  SortByDate();
  // A failed save has told the user; the entries stay and the next change saves again.
  SaveLogFile(CurrentFile, false);
  ComputeTagIntervals();
  return MarkedEntryRow();
}

ViewChange RefreshAfterTagIns(int focusedRow) {
  ViewChange change;
  SaveLogFile(CurrentFile, false);
  if (IsSelectionView()) {
    store.ViewTag = -1;
    store.ViewMode = kViewTagEdited;
    store.TagCursor = 0;
    change.headers = Headers::View;
    change.headerCode = -1;
    return change;
  }
  const int n = EntryCount();
  if (n > 0) EntryAt(focusedRow >= 0 && focusedRow < n ? focusedRow : n - 1).mark = 1;
  ResetViewState();
  SortByDate();
  ComputeTagIntervals();
  store.RecomputeTagIntervals = false;
  change.row = MarkedEntryRow();
  change.headers = Headers::All;
  return change;
}

}  // namespace brivo
