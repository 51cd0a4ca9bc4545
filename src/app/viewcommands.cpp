// SPDX-License-Identifier: MIT
#include "app/viewcommands.h"

#include "app/columns.h"
#include "app/dialogs/dialogs.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "app/rows.h"
#include "app/shell.h"
#include "core/actionkey.h"
#include "core/log/logwriter.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"
#include "core/rules/matching.h"
#include "core/views.h"

#include <map>

namespace brivo {

namespace {

bool NoTags() { return shell.session->TagMap.size() <= 1; }  // only the reserved "no tag" name

// One step that built the entry view on screen; tags by name, as a reloaded log numbers
// them anew.
struct ViewStep {
  enum class Kind { Filter, Tag, Reverse } kind;
  FilterCriteria criteria;  // Filter; a tag > 0 is named by tagName
  bool refine = false;
  std::string tagName;  // Filter and Tag with a tag; Tag without one: the subject's text
  bool byTag = false;   // Tag: tagName is a tag, not a subject's text
};
std::vector<ViewStep> viewSteps;  // from all entries to the view on screen

std::string TagName(const Session& s, int tag) {
  return tag > 0 && tag < static_cast<int>(s.TagNames.size()) ? s.TagNames[static_cast<std::size_t>(tag)]
                                                              : std::string();
}

// The steps again on s from all entries; false, with the tag that is gone (if that was it),
// when they do not build a view of some entries.
bool BuildSteps(Session& s, std::string* goneTag) {
  ResetViewState(s);
  auto tagOf = [&](const std::string& name) {
    const auto found = s.TagMap.find(name);
    if (found != s.TagMap.end()) return found->second;
    if (goneTag) *goneTag = name;
    return 0;
  };
  for (const ViewStep& step : viewSteps) {
    switch (step.kind) {
      case ViewStep::Kind::Filter: {
        FilterCriteria c = step.criteria;
        if (c.tag > 0 && (c.tag = tagOf(step.tagName)) == 0) return false;
        s.ViewTag = kFilterViewTag;  // as the Filter command sets it
        BuildFilterView(s, c, step.refine);
        break;
      }
      case ViewStep::Kind::Tag: {
        const int tag = step.byTag ? tagOf(step.tagName) : 0;
        if (step.byTag && tag == 0) return false;
        s.ViewTag = kNoViewTag;
        BuildTagView(s, tag, step.byTag ? TagName(s, tag) : step.tagName);
        break;
      }
      case ViewStep::Kind::Reverse:
        if (!ReverseCommand(s)) return false;
        break;
    }
  }
  return IsSelectedView(s.ViewMode) && !s.ViewIndex.empty();
}

void BuildTagViewOf(Session& s, const TagChoice& choice) {
  viewSteps = {{ViewStep::Kind::Tag,
                {},
                false,
                choice.tag > 0 ? TagName(s, choice.tag) : choice.name,
                choice.tag > 0}};
  BuildTagView(s, choice.tag, choice.name);
}

}  // namespace

KeptView KeepView(const Session& s, int focusedRow) {
  KeptView kept;
  kept.mode = s.ViewMode;
  if (IsNextView(s.ViewMode)) {
    if (focusedRow >= 0 && focusedRow < static_cast<int>(s.NextList.size()))
      kept.nextTag = TagName(s, s.NextList[static_cast<std::size_t>(focusedRow)].tag);
    return kept;
  }
  if (s.ViewMode == ViewKind::All) return kept;
  for (int index : s.ViewIndex) kept.lines.push_back(SavedLine(s, s.View(static_cast<std::size_t>(index))));
  // Whether the steps still describe the view: Out, a tag put on or the action key's walk
  // change a view in ways no step records.
  if (!viewSteps.empty()) {
    Session again = s;
    kept.rebuilds =
        BuildSteps(again, nullptr) && again.ViewIndex == s.ViewIndex && again.ViewTag == s.ViewTag;
  }
  return kept;
}

QString RestoreView(Session& s, const KeptView& kept, const std::string& focusedLine) {
  auto focusLine = [&](const std::vector<int>& rows) {
    if (focusedLine.empty()) return;
    for (int index : rows)
      if (SavedLine(s, s.View(static_cast<std::size_t>(index))) == focusedLine) {
        s.EntryList[static_cast<std::size_t>(index)].mark = kMarkSelect;
        return;
      }
  };
  auto allEntries = [&](QString why) {
    viewSteps.clear();
    ResetView();
    std::vector<int> every(s.EntryList.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
    focusLine(every);
    ShowMarkedEntry();
    return why;
  };
  if (kept.mode == ViewKind::All) return allEntries(QString());
  if (IsNextView(kept.mode)) {
    int tag = 0;
    if (!kept.nextTag.empty()) {
      const auto found = s.TagMap.find(kept.nextTag);
      if (found != s.TagMap.end()) tag = found->second;
    }
    const int row = EnterNextView(s, tag);
    if (row < 0) return allEntries(QStringLiteral("no entry has a tag any more, so all entries show"));
    ShowViewHeaders(kHeaderNext);
    ShowRows(row);
    return QString();
  }
  std::string gone;
  if (kept.rebuilds) {
    if (!BuildSteps(s, &gone)) {
      if (!gone.empty())
        return allEntries(QStringLiteral("the view's tag '%1' is gone, so all entries show")
                              .arg(QString::fromStdString(gone)));
      return allEntries(QStringLiteral("no entry matches the view any more, so all entries show"));
    }
  } else {
    // The same entries, found by their lines in the new version.
    std::map<std::string, int> wanted;
    for (const std::string& line : kept.lines) ++wanted[line];
    const int header = s.ViewTag;
    ResetViewState(s);
    ViewCollector collector;
    BeginViewRows(s, collector);
    for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
      const auto found = wanted.find(SavedLine(s, s.View(i)));
      if (found == wanted.end() || found->second == 0) continue;
      --found->second;
      CollectViewRow(s, collector, static_cast<int>(i), -1);
    }
    if (s.ViewIndex.empty())
      return allEntries(QStringLiteral("the view's entries are gone, so all entries show"));
    s.ViewMode = ViewKind::Filter;
    s.ViewTag = header > 0 ? kFilterViewTag : header;
    viewSteps.clear();
  }
  focusLine(s.ViewIndex);
  ShowViewHeaders(s.ViewTag);
  ShowMarkedEntry();
  return QString();
}

void ShowView() {
  Session& s = *shell.session;
  if (IsActionKeyView(s.ViewMode)) {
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
  if (const auto request = FilterDialog(shell.window, s)) {
    if (s.ViewMode == ViewKind::All) viewSteps.clear();
    viewSteps.push_back(
        {ViewStep::Kind::Filter, request->criteria, request->refine, TagName(s, request->criteria.tag)});
    BuildFilterView(s, request->criteria, request->refine);
    if (s.ViewIndex.empty()) {
      ShowView();
      return NothingDone(QStringLiteral("No entry matches the filter."));
    }
  }
  ShowView();
}

void CmdTagList() {
  Session& s = *shell.session;
  if (NoTags()) return NothingDone(QStringLiteral("TagList: the log has no tags yet."));
  s.ViewTag = kNoViewTag;
  if (const auto choice = TagListDialog(shell.window, s)) BuildTagViewOf(s, *choice);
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
    BuildTagViewOf(s, *choice);
  if (!InNextView()) ShowView();
}

void CmdReverse() {
  Session& s = *shell.session;
  if (ReverseCommand(s)) {
    viewSteps.push_back({ViewStep::Kind::Reverse, {}, false, {}});
    return ShowView();
  }
  if (InNextView()) return NothingDone(NotInNextView("Reverse"));
  if (s.ViewMode == ViewKind::All || s.ViewIndex.empty())
    return NothingDone(QStringLiteral("Reverse: works in a view of some entries (Filter, a tag)."));
  NothingDone(QStringLiteral("Reverse: the view holds every entry."));
}

void CmdOut() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("Out"));
  if (s.ViewMode == ViewKind::All)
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
