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
  const bool keepRows = s.ViewMode > kViewAll && s.ViewMode < kViewNext && !s.ViewIndex.empty();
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
  s.ViewMode = kViewNext;
  return row;
}

ActionOutcome ActionKeyOnRow(Session& s, int focusedRow) {
  ActionOutcome outcome;
  const int c = s.options.ActionTag;
  const int f = focusedRow;
  if (f < 0) return outcome;
  const bool fromNext = s.ViewMode >= kViewNext;
  int a = -1;  // the entry pressed on
  int d = 0;   // the position of the tag to show in its tags
  int e = 0;   // the tag of the view to build
  bool toFullList = false;

  if (fromNext) {
    if (f >= static_cast<int>(s.NextList.size())) return outcome;
    e = s.NextList[static_cast<std::size_t>(f)].tag;
    toFullList = e == 0;
  } else {
    if (f > s.ViewRowCount()) return outcome;
    if (f == s.ViewRowCount()) return OpenNextFromEndRow(s);
    if (s.ViewMode == kViewAll) {
      a = f;
      d = s.TagCursor;
    } else {
      a = s.ViewIndex[static_cast<std::size_t>(f)];
      if (s.ViewMode >= kViewFilter || a == s.ViewAnchor) {
        d = s.TagCursor;
      } else {
        // Another entry of a tag view: go on with its tag after the view's one.
        s.TagCursor = c;
        const auto tags = s.Tags(static_cast<std::size_t>(a));
        const auto it = std::find(tags.begin(), tags.end(), s.ViewTag);
        if (it != tags.end()) {
          d = static_cast<int>(it - tags.begin()) + 1;
          s.TagCursor = d;
        } else {
          d = c;
        }
      }
    }
    const auto tags = s.Tags(static_cast<std::size_t>(a));
    // d compares unsigned, so -1 returns as well.
    toFullList = (c >= 0 && d >= c) || tags.empty() ||
                 static_cast<std::size_t>(static_cast<unsigned>(d)) >= tags.size();
    if (!toFullList) e = tags[static_cast<std::size_t>(d)];
  }

  if (toFullList) {
    s.TagCursor = 0;
    s.ViewTag = kNoViewTag;
    ResetViewState(s);
    outcome.kind = ActionKind::FullList;
    outcome.view.headers = Headers::All;
    if (fromNext) {
      outcome.view.row = static_cast<int>(s.EntryList.size());
    } else if (s.RecomputeTagIntervals) {
      EntryAt(s, a).mark = kMarkSelect;
      SortByDate(s);
      ComputeTagIntervals(s);
      s.RecomputeTagIntervals = false;
      outcome.view.row = MarkedEntryRow(s);
    } else {
      outcome.view.row = a;
    }
    return outcome;
  }

  ViewCollector collector;
  BeginViewRows(s, collector);
  int r = 0;
  const int n = static_cast<int>(s.EntryList.size());
  for (int i = 0; i < n; ++i) {
    const auto tags = s.Tags(static_cast<std::size_t>(i));
    if (std::find(tags.begin(), tags.end(), e) == tags.end()) continue;
    CollectViewRow(s, collector, i, -1);
    if (i == a) r = static_cast<int>(s.ViewIndex.size()) - 1;
  }
  if (fromNext) {
    s.TagCursor = 0;
    s.ViewMode = kViewNextTag;
    s.ViewAnchor = -1;
    r = static_cast<int>(s.ViewIndex.size());
  } else {
    s.ViewMode = kViewActionTag;
    s.TagCursor += 1;
    s.ViewAnchor = a;
  }
  s.ViewTag = e;
  outcome.kind = ActionKind::TagView;
  outcome.view.row = r;
  outcome.view.headers = Headers::View;
  outcome.view.headerCode = e;
  return outcome;
}

}  // namespace brivo
