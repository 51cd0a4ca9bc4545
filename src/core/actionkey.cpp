// SPDX-License-Identifier: MIT
#include "core/actionkey.h"

#include <algorithm>
#include <cstddef>

#include "core/base/options.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"
#include "core/rules/nextlist.h"

namespace brivo {
namespace {

EntryRecord& EntryAt(Session& s, int index) { return s.EntryList[static_cast<std::size_t>(index)]; }

ActionOutcome OpenNextFromEndRow(Session& s) {
  ActionOutcome outcome;
  outcome.kind = ActionKind::NextView;
  outcome.nextTag = s.ViewTag;
  outcome.view.row = EnterNextView(s, s.ViewTag);
  if (outcome.view.row >= 0) {
    outcome.view.headers = Headers::View;
    outcome.view.headerCode = kHeaderNext;
  }
  return outcome;
}

}  // namespace

int EnterNextView(Session& s, int tag) {
  s.RefreshToday();
  // Building the Next list sorts EntryList by date; when no Next view results, the view
  // shown must still list the same entries, so its rows are marked across the sort.
  const bool keepRows = IsSelectedView(s.ViewMode) && !s.ViewIndex.empty();
  int firstValue = 0;
  if (keepRows) {
    firstValue = EntryAt(s, s.ViewIndex.front()).viewInterval;
    for (int index : s.ViewIndex) {
      if (EntryAt(s, index).mark == kMarkNone) EntryAt(s, index).mark = kMarkInView;
    }
  }
  const int row = BuildNextList(s, s.Today, tag);
  if (keepRows) {
    ViewCollector collector;
    collector.countTotals = false;
    if (row < 0) BeginViewRows(s, collector);
    const int n = static_cast<int>(s.EntryList.size());
    for (int i = 0; i < n; ++i) {
      EntryRecord& e = EntryAt(s, i);
      if (e.mark == kMarkNone) continue;
      const bool viewRow = e.mark == kMarkInView;
      if (viewRow) e.mark = kMarkNone;
      if (row < 0 && viewRow) CollectViewRow(s, collector, i, firstValue);
    }
    // The anchor's index may be stale after the sort; the action key then finds the
    // view's tag in the pressed entry instead.
    if (row < 0) s.ViewAnchor = -1;
  }
  if (row < 0) return -1;
  s.ViewMode = ViewKind::Next;
  return row;
}

namespace {

// What the action key was pressed on: the entry (-1 in the Next view), and the tag of the
// view to build, or the way back to all entries.
struct Pressed {
  int entry = -1;
  int tag = 0;
  bool toFullList = false;
};

// A row of the Next view: its tag's view, or all entries from the today row.
Pressed PressedInNext(const Session& s, int row) {
  Pressed p;
  p.tag = s.NextList[static_cast<std::size_t>(row)].tag;
  p.toFullList = p.tag == 0;
  return p;
}

// An entry row of the list: the tag after the one its view shows (the first in all entries),
// within the first ActionTag of its tags; none left goes back to all entries.
Pressed PressedOnEntry(Session& s, int row) {
  const int c = s.options.ActionTag;
  Pressed p;
  int d = 0;  // the position of the tag to show in its tags
  if (s.ViewMode == ViewKind::All) {
    p.entry = row;
    d = s.TagCursor;
  } else {
    p.entry = s.ViewIndex[static_cast<std::size_t>(row)];
    if (!IsActionKeyView(s.ViewMode) || p.entry == s.ViewAnchor) {
      d = s.TagCursor;
    } else {
      // Another entry of a tag view: go on with its tag after the view's one.
      s.TagCursor = c;
      const auto tags = s.Tags(static_cast<std::size_t>(p.entry));
      const auto it = std::find(tags.begin(), tags.end(), s.ViewTag);
      if (it != tags.end()) {
        d = static_cast<int>(it - tags.begin()) + 1;
        s.TagCursor = d;
      } else {
        d = c;
      }
    }
  }
  const auto tags = s.Tags(static_cast<std::size_t>(p.entry));
  // d compares unsigned, so -1 returns as well.
  p.toFullList =
      (c >= 0 && d >= c) || tags.empty() || static_cast<std::size_t>(static_cast<unsigned>(d)) >= tags.size();
  if (!p.toFullList) p.tag = tags[static_cast<std::size_t>(d)];
  return p;
}

// Back to all entries, on the entry pressed (the end row from the Next view).
ActionOutcome ToFullList(Session& s, const Pressed& p, bool fromNext) {
  ActionOutcome outcome;
  s.TagCursor = 0;
  s.ViewTag = kNoViewTag;
  ResetViewState(s);
  outcome.kind = ActionKind::FullList;
  outcome.view.headers = Headers::All;
  if (fromNext) {
    outcome.view.row = static_cast<int>(s.EntryList.size());
  } else if (s.RecomputeTagIntervals) {
    EntryAt(s, p.entry).mark = kMarkSelect;
    SortByDate(s);
    ComputeTagIntervals(s);
    s.RecomputeTagIntervals = false;
    outcome.view.row = MarkedEntryRow(s);
  } else {
    outcome.view.row = p.entry;
  }
  return outcome;
}

// The view of the entries with the pressed tag, on the entry pressed (the end row from the
// Next view).
ActionOutcome ToTagView(Session& s, const Pressed& p, bool fromNext) {
  ViewCollector collector;
  BeginViewRows(s, collector);
  int r = 0;
  const int n = static_cast<int>(s.EntryList.size());
  for (int i = 0; i < n; ++i) {
    const auto tags = s.Tags(static_cast<std::size_t>(i));
    if (std::find(tags.begin(), tags.end(), p.tag) == tags.end()) continue;
    CollectViewRow(s, collector, i, -1);
    if (i == p.entry) r = static_cast<int>(s.ViewIndex.size()) - 1;
  }
  if (fromNext) {
    s.TagCursor = 0;
    s.ViewMode = ViewKind::NextTag;
    s.ViewAnchor = -1;
    r = static_cast<int>(s.ViewIndex.size());
  } else {
    s.ViewMode = ViewKind::ActionTag;
    s.TagCursor += 1;
    s.ViewAnchor = p.entry;
  }
  s.ViewTag = p.tag;
  ActionOutcome outcome;
  outcome.kind = ActionKind::TagView;
  outcome.view.row = r;
  outcome.view.headers = Headers::View;
  outcome.view.headerCode = p.tag;
  return outcome;
}

}  // namespace

ActionOutcome ActionKeyOnRow(Session& s, int focusedRow) {
  const int f = focusedRow;
  if (f < 0) return {};
  const bool fromNext = IsNextView(s.ViewMode);
  Pressed p;
  if (fromNext) {
    if (f >= static_cast<int>(s.NextList.size())) return {};
    p = PressedInNext(s, f);
  } else {
    if (f > s.ViewRowCount()) return {};
    if (f == s.ViewRowCount()) return OpenNextFromEndRow(s);
    p = PressedOnEntry(s, f);
  }
  return p.toFullList ? ToFullList(s, p, fromNext) : ToTagView(s, p, fromNext);
}

}  // namespace brivo
