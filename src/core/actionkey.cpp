#include "core/actionkey.h"

#include <algorithm>
#include <cstddef>

#include "core/nextlist.h"
#include "core/ordering.h"
#include "core/store.h"
#include "core/settings.h"

namespace brivo {
namespace {

Entry& EntryAt(int index) { return store.EntryList[static_cast<std::size_t>(index)]; }

ActionOutcome OpenNextFromEndRow() {
  ActionOutcome outcome;
  outcome.kind = ActionKind::NextView;
  outcome.nextTag = store.ViewTag;
  outcome.view.row = EnterNextView(store.ViewTag);
  if (outcome.view.row >= 0) {
    outcome.view.headers = Headers::View;
    outcome.view.headerCode = -100;
  }
  return outcome;
}

}  // namespace

int EnterNextView(int tag) {
  RefreshToday();
  // Building the Next list sorts EntryList by date; when no Next view results, the view
  // shown must still list the same entries, so its rows are marked across the sort.
  const bool keepRows = store.ViewMode > kViewAll && store.ViewMode < kViewNext && !store.ViewIndex.empty();
  int firstValue = 0;
  if (keepRows) {
    firstValue = EntryAt(store.ViewIndex.front()).viewInterval;
    for (int index : store.ViewIndex) {
      if (EntryAt(index).mark == 0) EntryAt(index).mark = 2;
    }
  }
  const int row = BuildNextList(store.Today, tag);
  if (keepRows) {
    ViewCollector collector;
    collector.countTotals = false;
    if (row < 0) BeginViewRows(collector);
    const int n = static_cast<int>(store.EntryList.size());
    for (int i = 0; i < n; ++i) {
      Entry& e = EntryAt(i);
      if (e.mark == 0) continue;
      const bool viewRow = e.mark == 2;
      if (viewRow) e.mark = 0;
      if (row < 0 && viewRow) CollectViewRow(collector, i, firstValue);
    }
    // The anchor's index may be stale after the sort; the action key then finds the
    // view's tag in the pressed entry instead.
    if (row < 0) store.ViewAnchor = -1;
  }
  if (row < 0) return -1;
  store.ViewMode = kViewNext;
  return row;
}

ActionOutcome ActionKeyOnRow(int focusedRow) {
  ActionOutcome outcome;
  const int c = settings.ActionTag;
  const int f = focusedRow;
  if (f < 0) return outcome;
  const bool fromNext = store.ViewMode >= kViewNext;
  int a = -1;  // the entry pressed on
  int d = 0;   // the position of the tag to show in its tags
  int e = 0;   // the tag of the view to build
  bool toFullList = false;

  if (fromNext) {
    if (f >= static_cast<int>(store.NextList.size())) return outcome;
    e = store.NextList[static_cast<std::size_t>(f)].tag;
    toFullList = e == 0;
  } else {
    if (f > ViewRowCount()) return outcome;
    if (f == ViewRowCount()) return OpenNextFromEndRow();
    if (store.ViewMode == kViewAll) {
      a = f;
      d = store.TagCursor;
    } else {
      a = store.ViewIndex[static_cast<std::size_t>(f)];
      if (store.ViewMode > 9 || a == store.ViewAnchor) {
        d = store.TagCursor;
      } else {
        // Another entry of a tag view: go on with its tag after the view's one.
        store.TagCursor = c;
        const auto& tags = EntryAt(a).tags;
        const auto it = std::find(tags.begin(), tags.end(), store.ViewTag);
        if (it != tags.end()) {
          d = static_cast<int>(it - tags.begin()) + 1;
          store.TagCursor = d;
        } else {
          d = c;
        }
      }
    }
    const auto& tags = EntryAt(a).tags;
    // d compares unsigned, so -1 returns as well.
    toFullList = (c >= 0 && d >= c) || tags.empty() || static_cast<std::size_t>(static_cast<unsigned>(d)) >= tags.size();
    if (!toFullList) e = tags[static_cast<std::size_t>(d)];
  }

  if (toFullList) {
    store.TagCursor = 0;
    store.ViewTag = 0;
    ResetViewState();
    outcome.kind = ActionKind::FullList;
    outcome.view.headers = Headers::All;
    if (fromNext) {
      outcome.view.row = static_cast<int>(store.EntryList.size());
    } else if (store.RecomputeTagIntervals) {
      EntryAt(a).mark = 1;
      SortByDate();
      ComputeTagIntervals();
      store.RecomputeTagIntervals = false;
      outcome.view.row = MarkedEntryRow();
    } else {
      outcome.view.row = a;
    }
    return outcome;
  }

  ViewCollector collector;
  BeginViewRows(collector);
  int r = 0;
  const int n = static_cast<int>(store.EntryList.size());
  for (int i = 0; i < n; ++i) {
    const auto& tags = EntryAt(i).tags;
    if (std::find(tags.begin(), tags.end(), e) == tags.end()) continue;
    CollectViewRow(collector, i, -1);
    if (i == a) r = static_cast<int>(store.ViewIndex.size()) - 1;
  }
  if (fromNext) {
    store.TagCursor = 0;
    store.ViewMode = kViewNextTag;
    store.ViewAnchor = -1;
    r = static_cast<int>(store.ViewIndex.size());
  } else {
    store.ViewMode = kViewActionTag;
    store.TagCursor += 1;
    store.ViewAnchor = a;
  }
  store.ViewTag = e;
  outcome.kind = ActionKind::TagView;
  outcome.view.row = r;
  outcome.view.headers = Headers::View;
  outcome.view.headerCode = e;
  return outcome;
}

}  // namespace brivo
