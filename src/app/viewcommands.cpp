// SPDX-License-Identifier: MIT
#include "app/viewcommands.h"

#include "app/columns.h"
#include "app/dialogs/dialogs.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/rows.h"
#include "app/shell.h"
#include "core/actionkey.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"
#include "core/rules/matching.h"
#include "core/views.h"

namespace brivo {

namespace {

bool NoTags() { return shell.session->TagMap.size() <= 1; }  // only the reserved "no tag" name

}  // namespace

void ShowView() {
  Session& s = *shell.session;
  if (s.ViewMode < kViewFilter) {
    FocusList();
  } else if (s.ViewIndex.empty()) {
    ResetView();
    ShowRows(static_cast<int>(s.EntryList.size()));
  } else {
    ShowViewHeaders(s.ViewTag);
    ShowRows(static_cast<int>(s.ViewIndex.size()));
  }
}

void OpenNextView(int tag) {
  Session& s = *shell.session;
  const int row = EnterNextView(s, tag);
  if (row < 0) {
    // The entries may have been sorted on the way: the rows shown are redrawn.
    if (mainList.view) mainList.view->viewport()->update();
    NothingDone(QStringLiteral("Next: no entry has a tag yet."));
    return;
  }
  ShowViewHeaders(kHeaderNext);
  ShowRows(row);
}

void CmdHome() {
  Session& s = *shell.session;
  SortByDate(s);
  if (s.RecomputeTagIntervals) {
    ComputeTagIntervals(s);
    s.RecomputeTagIntervals = false;
  }
  ResetView();
  ShowRows(static_cast<int>(s.EntryList.size()));
}

void CmdFilter() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("Filter"));
  s.ViewTag = kFilterViewTag;
  if (const auto request = FilterDialog(shell.window, s))
    BuildFilterView(s, request->criteria, request->refine);
  ShowView();
}

void CmdTagList() {
  Session& s = *shell.session;
  if (NoTags()) return NothingDone(QStringLiteral("TagList: the log has no tags yet."));
  s.ViewTag = kNoViewTag;
  if (const auto choice = TagListDialog(shell.window, s)) BuildTagView(s, choice->tag, choice->name);
  if (!InNextView()) ShowView();
}

void CmdTag() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("Tag"));
  if (NoTags()) return NothingDone(QStringLiteral("Tag: the log has no tags yet."));
  s.ViewTag = kNoViewTag;
  const int entry = s.EntryOfRow(FocusedRow());
  if (entry < 0) return NothingDone(NoEntryHere("Tag"));
  if (s.Tags(static_cast<std::size_t>(entry)).empty())
    return NothingDone(QStringLiteral("Tag: this entry has no tags."));
  if (const auto choice = TagListDialog(shell.window, s, s.EntryList.Get(static_cast<std::size_t>(entry))))
    BuildTagView(s, choice->tag, choice->name);
  if (!InNextView()) ShowView();
}

void CmdReverse() {
  Session& s = *shell.session;
  if (ReverseCommand(s)) return ShowView();
  if (InNextView()) return NothingDone(NotInNextView("Reverse"));
  if (s.ViewMode == kViewAll || s.ViewIndex.empty())
    return NothingDone(QStringLiteral("Reverse: works in a view of some entries (Filter, a tag)."));
  NothingDone(QStringLiteral("Reverse: the view holds every entry."));
}

void CmdOut() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("Out"));
  if (s.ViewMode <= kViewAll)
    return NothingDone(QStringLiteral("Out: takes rows out of a view (Filter, a tag), not of all entries."));
  const int row = FocusedRow();
  if (s.EntryOfRow(row) < 0) return NothingDone(NoEntryHere("Out"));
  const ViewChange change = TakeRowOut(s, row);
  ApplyViewChange(change);
}

void CmdNext() {
  Session& s = *shell.session;
  s.ViewTag = kNoViewTag;
  OpenNextView(0);
}

}  // namespace brivo
