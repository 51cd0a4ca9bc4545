// SPDX-License-Identifier: MIT
#include "app/viewcommands.h"

#include "app/columns.h"
#include "app/dialogs/dialogs.h"
#include "app/mainlist.h"
#include "app/rows.h"
#include "app/windowhost.h"
#include "core/actionkey.h"
#include "core/log/logwriter.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"
#include "core/rules/matching.h"
#include "core/views.h"

#include <map>
#include <utility>

namespace brivo {

namespace {

// Tag 0 and numbers outside the table give an empty name, so callers can pass a tag without
// checking it.
std::string TagName(const Session& s, int tag) {
  return tag > 0 && tag < static_cast<int>(s.TagNames.size()) ? s.TagNames[static_cast<std::size_t>(tag)]
                                                              : std::string();
}

// The steps again on s from all entries; false, with the tag that is gone (if that was it),
// when they do not build a view of some entries.
bool BuildSteps(Session& s, const std::vector<ViewStep>& viewSteps, std::string* goneTag) {
  // On failure s is left partly built: a caller works on a copy, as KeepView does, or goes back to
  // all entries, as RestoreView does.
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
        // A copy, as the tag number in it may date from before a reload. It is looked up again by
        // name, and the step itself stays unchanged.
        FilterCriteria c = step.criteria;
        if (c.tag > 0 && (c.tag = tagOf(step.tagName)) == 0) return false;
        s.ViewTag = kFilterViewTag;  // as the Filter command sets it
        BuildFilterView(s, c, step.refine);
        break;
      }
      case ViewStep::Kind::Tag: {
        // A step by a subject's text has no tag to look up, so 0 is not a failure there.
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
  // An empty result counts as failure too, so RestoreView falls back to all entries rather than
  // show an empty list.
  return IsSelectedView(s.ViewMode) && !s.ViewIndex.empty();
}

}  // namespace

bool ViewCommands::NoTags() const { return session_.TagMap.size() <= 1; }  // only the reserved "no tag" name

void ViewCommands::BuildTagViewOf(const TagChoice& choice) {
  Session& s = session_;
  ViewStep step{};
  step.kind = ViewStep::Kind::Tag;
  step.tagName = choice.tag > 0 ? TagName(s, choice.tag) : choice.name;
  step.byTag = choice.tag > 0;
  // A tag view starts a new chain of steps, whatever view was shown before; CmdFilter and
  // CmdReverse add to the chain.
  viewSteps_ = {std::move(step)};
  BuildTagView(s, choice.tag, choice.name);
}

// To be called before the reload, while rows and tag numbers still belong to the log on screen.
// What it keeps is names and lines, which can be looked up in the new version.
KeptView ViewCommands::KeepView(int focusedRow) const {
  const Session& s = session_;
  KeptView kept;
  kept.mode = s.ViewMode;
  if (IsNextView(s.ViewMode)) {
    // A row outside the list leaves nextTag empty, which RestoreView takes as tag 0.
    if (focusedRow >= 0 && focusedRow < static_cast<int>(s.NextList.size()))
      kept.nextTag = TagName(s, s.NextList[static_cast<std::size_t>(focusedRow)].tag);
    return kept;
  }
  if (s.ViewMode == ViewKind::All) return kept;
  for (int index : s.ViewIndex) kept.lines.push_back(SavedLine(s, s.View(static_cast<std::size_t>(index))));
  // Whether the steps still describe the view: Out, a tag put on or the action key's walk
  // change a view in ways no step records.
  if (!viewSteps_.empty()) {
    // The steps are tried on a copy of the session, and the result must match in entries, order
    // and heading. If a filter gave entries 2, 5, 9 and Out removed 5, the steps still give 2, 5,
    // 9, so rebuilds stays false and RestoreView goes by the lines.
    Session again = s;
    kept.rebuilds = BuildSteps(again, viewSteps_, nullptr) && again.ViewIndex == s.ViewIndex &&
                    again.ViewTag == s.ViewTag;
  }
  return kept;
}

// Takes one of three ways: the Next view by its tag's name, the recorded steps if KeepView found
// that they rebuild the view, or else the saved lines. Each falls back to allEntries when nothing
// is left to show.
QString ViewCommands::RestoreView(const KeptView& kept, const std::string& focusedLine) {
  Session& s = session_;
  auto focusLine = [&](const std::vector<int>& entries) { MarkEntryOfLine(s, entries, focusedLine); };
  auto allEntries = [&](QString why) {
    viewSteps_.clear();
    rows_.ResetView();
    // focusLine searches a list of entry indexes, so all entries are listed here. It has to run
    // before ShowMarkedEntry, which shows the entry it marked.
    std::vector<int> every(s.EntryList.size());
    for (std::size_t i = 0; i < every.size(); ++i) every[i] = static_cast<int>(i);
    focusLine(every);
    rows_.ShowMarkedEntry();
    return why;
  };
  if (kept.mode == ViewKind::All) return allEntries(QString());
  if (IsNextView(kept.mode)) {
    // A focused tag that is gone leaves 0, the today row, and the Next view is still shown.
    int tag = 0;
    if (!kept.nextTag.empty()) {
      const auto found = s.TagMap.find(kept.nextTag);
      if (found != s.TagMap.end()) tag = found->second;
    }
    const int row = EnterNextView(s, tag);
    if (row < 0) return allEntries(QStringLiteral("no entry has a tag any more, so all entries show"));
    columns_.ShowViewHeaders(kHeaderNext);
    rows_.ShowRows(row);
    return QString();
  }
  std::string gone;
  if (kept.rebuilds) {
    // gone is filled only when a tag's name was not found, which tells the two messages apart.
    if (!BuildSteps(s, viewSteps_, &gone)) {
      if (!gone.empty())
        return allEntries(QStringLiteral("the view's tag '%1' is gone, so all entries show")
                              .arg(QString::fromStdString(gone)));
      return allEntries(QStringLiteral("no entry matches the view any more, so all entries show"));
    }
  } else {
    // The same entries, found by their lines in the new version.
    std::map<std::string, int> wanted;
    // Counted, because entries can have equal lines. If a line was in the view twice and the log
    // now has it three times, the first two are taken.
    for (const std::string& line : kept.lines) ++wanted[line];
    // Read before ResetViewState, as it decides the heading set below.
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
    // The view is now a plain selection of entries. A positive ViewTag is replaced, since tag
    // numbers do not carry over a reload; other values stay.
    s.ViewMode = ViewKind::Filter;
    s.ViewTag = header > 0 ? kFilterViewTag : header;
    // The old steps do not describe this view. Later commands may add steps to the empty list, and
    // KeepView's comparison then shows whether they are enough.
    viewSteps_.clear();
  }
  focusLine(s.ViewIndex);
  columns_.ShowViewHeaders(s.ViewTag);
  rows_.ShowMarkedEntry();
  return QString();
}

// An action key view only gets the focus back. An empty selection falls back to all entries, so
// callers need not handle it to have rows on screen. The number of rows serves as the row to show,
// one past the last entry.
void ViewCommands::ShowView() {
  Session& s = session_;
  if (IsActionKeyView(s.ViewMode)) {
    rows_.FocusList();
  } else if (s.ViewIndex.empty()) {
    rows_.ResetView();
    rows_.ShowRows(static_cast<int>(s.EntryList.size()));
  } else {
    columns_.ShowViewHeaders(s.ViewTag);
    rows_.ShowRows(static_cast<int>(s.ViewIndex.size()));
  }
}

void ViewCommands::OpenNextView(int tag) {
  Session& s = session_;
  const int row = EnterNextView(s, tag);
  if (row < 0) {
    // The entries may have been sorted on the way: the rows shown are redrawn.
    rows_.View().viewport()->update();
    rows_.NothingDone(QStringLiteral("Next: no entry has a tag yet."));
    return;
  }
  columns_.ShowViewHeaders(kHeaderNext);
  rows_.ShowRows(row);
}

void ViewCommands::CmdHome() {
  Session& s = session_;
  SortByDate(s);
  // Computed after the sort, and only if something has marked the intervals as out of date.
  if (s.RecomputeTagIntervals) {
    ComputeTagIntervals(s);
    s.RecomputeTagIntervals = false;
  }
  rows_.ResetView();
  rows_.ShowRows(static_cast<int>(s.EntryList.size()));
}

void ViewCommands::CmdFilter() {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("Filter"));
  s.ViewTag = kFilterViewTag;
  if (const auto request = FilterDialog(host_.Window(), s)) {
    // From all entries the chain starts anew, which also drops steps left from a view closed by
    // Home. In a tag view the filter is added behind the Tag step, and refine is kept for the
    // rebuild.
    if (s.ViewMode == ViewKind::All) viewSteps_.clear();
    viewSteps_.push_back(
        {ViewStep::Kind::Filter, request->criteria, request->refine, TagName(s, request->criteria.tag)});
    BuildFilterView(s, request->criteria, request->refine);
    // ShowView goes first, as it brings back all entries; the message then explains why no
    // filtered view appeared.
    if (s.ViewIndex.empty()) {
      ShowView();
      return rows_.NothingDone(QStringLiteral("No entry matches the filter."));
    }
  }
  ShowView();
}

void ViewCommands::CmdTagList() {
  Session& s = session_;
  if (NoTags()) return rows_.NothingDone(QStringLiteral("TagList: the log has no tags yet."));
  s.ViewTag = kNoViewTag;
  if (const auto choice = TagListDialog(host_.Window(), s)) BuildTagViewOf(*choice);
  // TagList also works from the Next view. If the dialog is cancelled there, that view stays as it
  // is, since ShowView would go by ViewIndex instead.
  if (!rows_.InNextView()) ShowView();
}

void ViewCommands::CmdTag() {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("Tag"));
  if (NoTags()) return rows_.NothingDone(QStringLiteral("Tag: the log has no tags yet."));
  s.ViewTag = kNoViewTag;
  // Rows of a view are not entry indexes, so the focused row is translated first; a negative
  // result means the row holds no entry.
  const int entry = s.EntryOfRow(rows_.FocusedRow());
  if (entry < 0) return rows_.NothingDone(rows_.NoEntryHere("Tag"));
  if (s.Tags(static_cast<std::size_t>(entry)).empty())
    return rows_.NothingDone(QStringLiteral("Tag: this entry has no tags."));
  if (const auto choice = TagListDialog(host_.Window(), s, s.EntryList.Get(static_cast<std::size_t>(entry))))
    BuildTagViewOf(*choice);
  if (!rows_.InNextView()) ShowView();
}

void ViewCommands::CmdReverse() {
  Session& s = session_;
  // The command is tried first, and only a refusal is explained below. The step is recorded after
  // success, so a refused Reverse never enters the chain.
  if (ReverseCommand(s)) {
    viewSteps_.push_back({ViewStep::Kind::Reverse, {}, false, {}});
    return ShowView();
  }
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("Reverse"));
  if (s.ViewMode == ViewKind::All || s.ViewIndex.empty())
    return rows_.NothingDone(QStringLiteral("Reverse: works in a view of some entries (Filter, a tag)."));
  rows_.NothingDone(QStringLiteral("Reverse: the view holds every entry."));
}

void ViewCommands::CmdOut() {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("Out"));
  if (s.ViewMode == ViewKind::All)
    return rows_.NothingDone(
        QStringLiteral("Out: takes rows out of a view (Filter, a tag), not of all entries."));
  const int row = rows_.FocusedRow();
  if (s.EntryOfRow(row) < 0) return rows_.NothingDone(rows_.NoEntryHere("Out"));
  // No step records this, so after a reload the view is found again by its lines.
  const ViewChange change = TakeRowOut(s, row);
  rows_.ApplyViewChange(change);
}

void ViewCommands::CmdNext() {
  Session& s = session_;
  s.ViewTag = kNoViewTag;
  OpenNextView(0);
}

}  // namespace brivo
