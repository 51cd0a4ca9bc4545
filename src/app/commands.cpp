// SPDX-License-Identifier: MIT
#include "app/commands.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPoint>
#include <QScreen>
#include <QTimer>

#include <optional>
#include <string>

#include "app/columns.h"
#include "app/dialogs/dialogs.h"
#include "app/help.h"
#include "app/loadprogress.h"
#include "app/mainlist.h"
#include "app/menus.h"
#include "app/qt/dialogrunner.h"
#include "app/qt/fileprompt.h"
#include "app/qt/hooks.h"
#include "app/rows.h"
#include "app/strings.h"
#include "app/tagchartwindow.h"
#include "app/undo.h"
#include "app/windowhost.h"
#include "core/filecommands.h"
#include "core/log/import.h"
#include "core/log/logwriter.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"
#include "core/rules/tagstats.h"
#include "core/settings.h"
#include "core/undostep.h"
#include "core/views.h"

namespace brivo {

// Turns command ids, clicks and the action key into changes of the session, and shows what came of
// them. Run hands each id to a handler here or in views_. Handlers that change entries pair the
// change with an UndoStep, record it, and end in ShowEntryChange, which updates list, chart and
// status and deals with a log that could not be saved. Changing to another log ends in
// ShowSwitchedFile, which clears the undo history. A command that cannot act says why or gives the
// focus back to the list.
WindowCommands::WindowCommands(Session& s, ListRows& rows, ListColumns& columns, UndoHistory& undo,
                               WindowHost& host)
    : session_(s), rows_(rows), columns_(columns), undo_(undo), host_(host), views_(s, rows, columns, host) {}

// Only the pointers are kept, so both objects must live as long as they may be used here. Until
// this is called both are null, and their users test for that.
void WindowCommands::SetMenus(QMenu* editMenu, QAction* widthFixItem) {
  editMenu_ = editMenu;
  widthFixItem_ = widthFixItem;
}

// chart_ is a QPointer, so the result turns null by itself once the window is destroyed.
TagChartWindow* WindowCommands::Chart() const { return chart_; }

// The focused row's entry, or -1.
int WindowCommands::FocusedEntry() const { return session_.EntryOfRow(rows_.FocusedRow()); }

// An empty applied means the dialog was cancelled or the session refused the draft. The step is
// then dropped without being recorded, so undo never meets a change that did not happen.
void WindowCommands::AfterEntryDialog(const std::optional<Change>& applied, UndoStep& step) {
  if (applied)
    EntryChangeRefresh(*applied, &step);
  else
    rows_.FocusList();
}

// What is shown depends on the row: a summary in the Next view, the entry itself in other views,
// and the predicted date on a view's end row. The list of all entries offers no prediction, so a
// row without an entry is only reported there.
void WindowCommands::CmdView() {
  Session& s = session_;
  const int row = rows_.FocusedRow();
  if (row < 0) return rows_.NothingDone(QStringLiteral("View: no row is selected."));
  if (rows_.InNextView()) {
    const std::optional<RowSummary> summary = NextRowSummary(s, row);
    if (!summary) return rows_.NothingDone(QStringLiteral("View: the today row holds no entry."));
    ViewEntryDialog(host_.Window(), s, *summary);
  } else if (const int entry = s.EntryOfRow(row); entry >= 0) {
    ViewEntryDialog(host_.Window(), s, s.EntryList.Get(static_cast<std::size_t>(entry)));
  } else {
    // The end row of a view shows its predicted date.
    if (s.ViewMode == ViewKind::All) return rows_.NothingDone(rows_.NoEntryHere("View"));
    const std::optional<RowSummary> summary = s.IsEndRow(row) ? EndRowSummary(s) : std::nullopt;
    if (!summary)
      return rows_.NothingDone(
          QStringLiteral("View: no predicted date; it needs two rows or more in date order."));
    ViewEntryDialog(host_.Window(), s, *summary);
  }
  // The dialog can stay open past midnight, so the current day is taken again before going on.
  s.RefreshToday();
  rows_.FocusList();
}

// Edit replaces the focused entry, Dupli adds the draft as a new one.
void WindowCommands::CmdEditOrDupli(bool replace) {
  Session& s = session_;
  const char* name = replace ? "Edit" : "Dupli";
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView(name));
  const int entry = FocusedEntry();
  if (entry < 0) return rows_.NothingDone(rows_.NoEntryHere(name));
  // Made before the dialog and the change, while entry still points at the old content. A
  // duplicate alters no existing entry, so it passes -1.
  UndoStep step = StepBefore(s, replace ? ChangeKind::Edit : ChangeKind::Duplicate, replace ? entry : -1);
  const std::optional<EntryDraft> draft =
      EntryDialog(host_.Window(), s, s.EntryList.Get(static_cast<std::size_t>(entry)),
                  replace ? EditorKind::Edit : EditorKind::Duplicate);
  std::optional<Change> applied;
  if (draft) {
    Change change;
    // The two calls report success differently: ReplaceEntry with true, DuplicateEntry with a
    // number that is negative on failure. Only a success fills applied.
    if (replace ? ReplaceEntry(s, entry, *draft, &change) : DuplicateEntry(s, *draft, &change) >= 0)
      applied = std::move(change);
  }
  AfterEntryDialog(applied, step);
}

void WindowCommands::CmdAdd() {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("Add"));
  UndoStep step = StepBefore(s, ChangeKind::Add, -1);
  const std::optional<EntryDraft> draft = EntryDialog(host_.Window(), s);
  std::optional<Change> applied;
  // The draft is tested first, so a cancelled dialog never reaches AddEntry. A negative result
  // leaves applied empty, and AfterEntryDialog then drops the step.
  if (Change change; draft && AddEntry(s, *draft, &change) >= 0) applied = std::move(change);
  AfterEntryDialog(applied, step);
}

void WindowCommands::CmdDel() {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("Del"));
  const int row = rows_.FocusedRow();
  // No question whose answer could not delete anything.
  if (s.EntryOfRow(row) < 0) return rows_.NothingDone(rows_.NoEntryHere("Del"));
  if (DeleteAsks(s, row) && !rows_.ConfirmDelete(s.EntryOfRow(row))) {
    rows_.FocusList();
    return;
  }
  // The entry after it takes the focus, as in any list, rather than the end row.
  const int after = s.EntryOfRow(row + 1);
  // Remembered by its log line, because indexes and rows shift once the entry is gone. If the row
  // below holds no entry, this stays empty and the focus stays where ShowEntryChange puts it.
  const std::string nextLine = after >= 0 ? SavedLine(s, s.View(static_cast<std::size_t>(after))) : "";
  // Must come before DeleteFocusedRow, while the row still leads to the entry being deleted.
  UndoStep step = StepBefore(s, ChangeKind::Delete, s.EntryOfRow(row));
  Change applied;
  ViewChange change = DeleteFocusedRow(s, row, &applied);
  // The record, not the call itself, tells whether an entry went. If none did, the step is
  // dropped, but the view change is still shown so that its problems reach the user.
  const bool deleted = applied.kind == ChangeKind::Delete && applied.entry.from >= 0;
  // Recorded before the change is shown: ShowEntryChange can lead to SaveLogElsewhere, which
  // switches files and clears the history. Recorded afterwards, the step would end up in the
  // history of the new file.
  if (deleted) undo_.RecordStep(std::move(step));
  ShowEntryChange(std::move(change));
  // Rows are compared by their log line, and the first match takes the focus.
  if (deleted && !nextLine.empty())
    for (int r = 0; r < s.ViewRowCount(); ++r)
      if (SavedLine(s, s.View(static_cast<std::size_t>(s.EntryOfRow(r)))) == nextLine)
        return rows_.ShowRows(r);
}

void WindowCommands::CmdPaste() {
  const std::optional<std::string> text =
      host_.Hooks().clipboardText ? host_.Hooks().clipboardText() : std::nullopt;
  // In the Next view an empty clipboard is let through, so that PasteLine gives its own message
  // about that view. A missing clipboard hook counts as a clipboard without text.
  if (!rows_.InNextView() && (!text || text->empty()))
    return rows_.NothingDone(QStringLiteral("Paste: the clipboard holds no text."));
  PasteLine(text.value_or(std::string()));
}

void WindowCommands::PasteLine(const std::string& text) {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("Paste"));
  Change applied;
  UndoStep step = StepBefore(s, ChangeKind::Import, -1);
  const Result imported = ImportLine(s, text, &applied);
  // Only an import that worked is refreshed and recorded. A refused line drops the step, and the
  // first problem alone is told.
  if (imported) return EntryChangeRefresh(applied, &step);
  const std::string why = imported.problems.empty() ? std::string() : RefusalText(imported.problems.front());
  rows_.NothingDone(QStringLiteral("Paste: %1.").arg(QString::fromStdString(why)));
}

// The focused entry as the one log line that Paste reads back.
void WindowCommands::CmdCopy() {
  Session& s = session_;
  const int entry = FocusedEntry();
  if (entry < 0) return rows_.NothingDone(rows_.NoEntryHere("Copy"));
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(SavedLine(s, s.View(static_cast<std::size_t>(entry)))));
  host_.ShowStatus(QStringLiteral("Copied as a log line: Ctrl+V pastes it."));
  rows_.FocusList();
}

void WindowCommands::CmdTagIns() {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("TagIns"));
  // Taken before the dialog opens, since RefreshAfterTagIns wants the row that was focused when
  // the command began.
  const int focused = rows_.FocusedRow();
  const std::optional<TagInsRequest> request = TagInsDialog(host_.Window(), s);
  if (!request) return rows_.FocusList();
  Change applied;
  // Zero means no entry took the tag, so there is nothing to refresh, save or undo.
  if (ApplyTagToView(s, request->tag, request->position, request->name, &applied) == 0)
    return rows_.NothingDone(QStringLiteral("TagIns: no entry changed."));
  UndoStep step = StepBefore(s, ChangeKind::Tag, -1);
  StepApplied(s, step, applied);
  // EntryChangeRefresh is not used here because this refresh also needs the focused row. The step
  // is therefore filled in and recorded by hand, again before anything is shown.
  ViewChange change = RefreshAfterTagIns(s, focused, applied);
  undo_.RecordStep(std::move(step));
  ShowEntryChange(std::move(change));
}

// The list shows the file just switched to: all entries, the end row selected.
void WindowCommands::ShowSwitchedFile() {
  Session& s = session_;
  // The session already holds the new log here. The recorded steps describe entries of the
  // previous one and must not be applied to this one.
  undo_.ClearHistory();
  rows_.ResetView();
  // Rows count from 0, so the entry count is the row after the last entry: with 3 entries in rows
  // 0 to 2, the end row is 3.
  rows_.ShowRows(static_cast<int>(s.EntryList.size()));
  ShowResult(host_.Hooks(), LoadNotices(s));
  RefreshChart();
  host_.WatchLog();
  host_.SyncWithOtherDevices();
}

// Shows what a failed step said and puts the focus back on the list; false for that case.
bool WindowCommands::Succeeded(const Result& result) {
  if (result) return true;
  ShowResult(host_.Hooks(), result);
  rows_.FocusList();
  return false;
}

void WindowCommands::CmdOpen() {
  Session& s = session_;
  // Where the open log is: its neighbours are the likeliest other logs.
  const std::string folder =
      s.CurrentFile.empty() ? std::string()
                            : QFileInfo(QString::fromStdString(s.CurrentFile)).absolutePath().toStdString();
  const std::string path = AskOpenPath(host_.Hooks(), host_.Window(), folder);
  if (path.empty()) {
    rows_.FocusList();
    return;
  }
  OpenLogFile(path);
}

// A view written over the open log removes the entries outside it from the file: say so
// first. Any other file that is there is replaced only once the user agreed.
bool WindowCommands::ConfirmSaveAsTarget(const SavePath& target) const {
  const Session& s = session_;
  const std::size_t saved = ViewOnlyLineCount(s);
  // With 40 entries and 12 of them in the view, saved is 12 and removed 28, and the warning names
  // both numbers. If either is 0, or the target is another file, the ordinary question about
  // replacing a file is enough.
  const std::size_t removed = s.EntryList.size() - saved;
  if (saved == 0 || removed == 0 || !SameFile(target.path, s.CurrentFile))
    return ConfirmReplace(host_.Hooks(), target);
  const std::string text =
      LoadString(kStrReplaceLogWithView, {std::to_string(saved), std::to_string(removed)});
  return ShowMessage(host_.Hooks(), text, "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) ==
         MsgResult::Ok;
}

// Saving and switching are separate steps. Once SaveAsCommand has worked the copy is written, and
// declining the question that follows keeps the old log in use, with its undo history.
void WindowCommands::CmdSaveAs() {
  Session& s = session_;
  if (rows_.InNextView()) return rows_.NothingDone(NotInNextView("SaveAs"));
  const SavePath target = AskSavePath(host_.Hooks(), host_.Window(), s.CurrentFile);
  const std::string& path = target.path;
  if (path.empty() || !ConfirmSaveAsTarget(target)) {
    rows_.FocusList();
    return;
  }
  if (!Succeeded(SaveAsCommand(s, path))) return;
  if (ShowMessage(host_.Hooks(), LoadString(kStrLoadSaved), "Save As", MsgButtons::YesNo, MsgIcon::Question,
                  1) != MsgResult::Ok) {
    rows_.FocusList();
    return;
  }
  if (!Succeeded(SwitchToSavedFile(s, path))) return;
  ShowSwitchedFile();
}

void WindowCommands::CmdOption() {
  Session& s = session_;
  const std::optional<Options> chosen = OptionDialog(host_.Hooks(), host_.Window(), s.options);
  if (!chosen) {
    rows_.FocusList();
    return;
  }
  // SaveSettings and SortByDate read the options from the session, so the new ones go in first.
  // The marked entry is shown last, when the view is reset and sorted, because sorting can move it
  // to another row.
  s.options = *chosen;
  SaveSettings(s);
  host_.RebuildFont();
  s.RefreshToday();
  rows_.ResetView();
  SortByDate(s);
  rows_.ShowMarkedEntry();
}

void WindowCommands::CmdWidthSave() {
  Session& s = session_;
  // SaveColumnWidths subtracts the columns from ListWidth, so the layout must match the window's
  // present size or WidthScrl would come out wrong.
  host_.Layout();
  columns_.SaveColumnWidths();
  SaveWidths(s);
  host_.ShowStatus(QStringLiteral("Column widths saved."));
  rows_.FocusList();
}

void WindowCommands::CmdWidthFix() {
  const bool fix = !columns_.WidthFix();
  // Only the flag changes here; no column is resized. The menu item's check mark follows the flag
  // and may be absent.
  columns_.SetWidthFix(fix);
  if (widthFixItem_) widthFixItem_->setChecked(fix);
  host_.ShowStatus(fix ? QStringLiteral("WidthFix: the columns keep their widths.")
                       : QStringLiteral("WidthFix off: the columns follow the window's width."));
  rows_.FocusList();
}

void WindowCommands::OpenLogFile(const std::string& path) {
  Session& s = session_;
  if (!Succeeded(host_.Reads().Open(s, path))) return;
  // A failed read has already returned, so the switch is completed, and the undo history cleared,
  // only for a log that was read.
  FinishFileSwitch(s);
  ShowSwitchedFile();
}

// Unlike CmdSaveAs this does not ask whether to switch: the log in use cannot be saved, so the new
// file takes its place at once.
void WindowCommands::SaveLogElsewhere() {
  Session& s = session_;
  const SavePath target = AskSavePath(host_.Hooks(), host_.Window(), std::string());
  const std::string& path = target.path;
  if (path.empty() || !ConfirmReplace(host_.Hooks(), target)) {
    rows_.FocusList();
    return;
  }
  // The file that was not read is the one thing this must not write.
  if (SameFile(path, s.CurrentFile)) {
    ShowResult(host_.Hooks(), Result::NotWritable(path));
    rows_.FocusList();
    return;
  }
  // The switch is tried only when the save worked. Whichever of the two fails, Succeeded has shown
  // the reason and the old log stays in use.
  if (!Succeeded(SaveAsCommand(s, path)) || !Succeeded(SwitchToSavedFile(s, path))) return;
  ShowSwitchedFile();
}

// Fills the step in two parts: the change's record first, then the row the refresh ended on, which
// is not known earlier. Without a step the change is refreshed and shown but cannot be undone. A
// step passed in is moved from, so the caller must not use it again.
void WindowCommands::EntryChangeRefresh(const Change& applied, UndoStep* step) {
  Session& s = session_;
  if (step) StepApplied(s, *step, applied);
  ViewChange change = RefreshAfterEntryChange(s, applied);
  if (step) {
    StepRefreshed(s, *step, change.row);
    // Comes before ShowEntryChange for the same reason as in CmdDel: showing the change may switch
    // files and clear the history.
    undo_.RecordStep(std::move(*step));
  }
  ShowEntryChange(std::move(change));
}

void WindowCommands::ShowEntryChange(ViewChange change) {
  Session& s = session_;
  // A log that was not read is not written over: the user picks a file for it instead.
  const bool offerSaveAs = change.saved.Has(Problem::Kind::NotWritable);
  // Another writer holds the lock: the window saves the change once it is free.
  const bool waits = change.saved.Has(Problem::Kind::Busy);
  // What is left to tell the user. NotWritable gets its own question below and Busy is settled by
  // waiting, so neither is shown as a plain failure. The flags for both are read beforehand,
  // because the problems are moved out of change here.
  Result told;
  for (Problem& p : change.saved.problems)
    if (p.kind != Problem::Kind::NotWritable && !(waits && p.kind == Problem::Kind::Busy))
      told.problems.push_back(std::move(p));
  change.saved = std::move(told);
  rows_.ApplyViewChange(change);
  RefreshChart();
  if (change.merged) {
    const std::string status = StatusText(change.saved);
    host_.ShowStatus(QStringLiteral("Saved onto the log another program changed.") +
                     (status.empty() ? QString() : QStringLiteral(" ") + QString::fromStdString(status)));
  }
  if (waits) host_.WaitForLock();
  // Kept for last: saying Ok can put another log into the session and rebuild the whole list,
  // after which this change has nothing left to show.
  if (offerSaveAs &&
      ShowMessage(host_.Hooks(), MessageBoxes(Result::NotWritable(s.CurrentFile)).front()) == MsgResult::Ok)
    SaveLogElsewhere();
}

// While a log is being read the session is about to get other contents, so every id is dropped
// until the read ends, kCmdExit included.
void WindowCommands::Run(int id) {
  if (host_.Reads().Running()) return;  // the keys and menus are under the read's dialog, the tray's are not
  switch (id) {
    case kCmdView: CmdView(); break;
    case kCmdExit: host_.Window()->close(); break;
    case kCmdOpen: CmdOpen(); break;
    case kCmdEdit: CmdEditOrDupli(true); break;
    case kCmdAdd: CmdAdd(); break;
    case kCmdDupli: CmdEditOrDupli(false); break;
    case kCmdDel: CmdDel(); break;
    case kCmdOut: views_.CmdOut(); break;
    case kCmdFilter: views_.CmdFilter(); break;
    case kCmdOption: CmdOption(); break;
    case kCmdHome: views_.CmdHome(); break;
    case kCmdTagIns: CmdTagIns(); break;
    case kCmdWidthSave: CmdWidthSave(); break;
    case kCmdTagList: views_.CmdTagList(); break;
    case kCmdTag: views_.CmdTag(); break;
    case kCmdSaveAs: CmdSaveAs(); break;
    case kCmdWidthFix: CmdWidthFix(); break;
    case kCmdReverse: views_.CmdReverse(); break;
    case kCmdPaste: CmdPaste(); break;
    case kCmdCopy: CmdCopy(); break;
    case kCmdHelp: ShowHelp(host_.Window()); break;
    case kCmdAbout: ShowAbout(host_.Hooks()); break;
    case kCmdNext: views_.CmdNext(); break;
    case kCmdChart: CmdChart(); break;
    default: break;  // kCmdFile, kCmdVersion and ids outside the table
  }
}

void WindowCommands::OnRowDoubleClick(int row) {
  const Session& s = session_;
  if (row < 0) return;
  // Edit could only refuse a Next row or a row without an entry, so those open View. Both handlers
  // ask for the focused row and not for this one, so the clicked row must have the focus already.
  Run(rows_.InNextView() || s.EntryOfRow(row) < 0 ? kCmdView : kCmdEdit);
}

void WindowCommands::OnContextMenu(int globalX, int globalY) {
  Session& s = session_;
  // An Action option of 0 turns this shortcut off, and holding the key then opens the Edit menu
  // like a right-click.
  if (actionKey_ == ActionKeyState::Down && s.options.Action != 0) {
    // Holding the action key: Home, on a fresh clock.
    s.RefreshToday();
    views_.CmdHome();
  } else if (rows_.InNextView()) {
    rows_.NothingDone(QStringLiteral("The Edit menu works on entries: not in the Next view."));
  } else if (editMenu_) {
    // Set before RunMenu, which returns only when the menu has closed. A key release arriving
    // meanwhile finds MenuTracked and does not act on the row.
    actionKey_ = ActionKeyState::MenuTracked;
    // The chosen item runs through its own triggered connection, as a menu command.
    QAction* chosen = RunMenu(*editMenu_, QPoint(globalX, globalY));
    (void)chosen;
  }
  // Reset on every path. The release that ends a long press then finds no Down and skips
  // ActionRow, and further auto-repeats are ignored by ActionKeyHeld.
  actionKey_ = ActionKeyState::Up;
}

void WindowCommands::ActionKeyDown() { actionKey_ = ActionKeyState::Down; }

void WindowCommands::ActionKeyUp() {
  if (actionKey_ == ActionKeyState::Down) rows_.ActionRow();
  actionKey_ = ActionKeyState::Up;
}

void WindowCommands::ActionKeyHeld(int globalX, int globalY) {
  if (actionKey_ != ActionKeyState::Down) return;  // only the first repeat is the long press
  OnContextMenu(globalX, globalY);
}

// The Chart command: the history of the focused Next row's tag, of the tag view's tag, or of
// the focused entry's first tag, in the one chart window (opened, or raised).
void WindowCommands::CmdChart() {
  Session& s = session_;
  const int tag = ChartTag(s, rows_.FocusedRow());
  // Tag indexes that can be charted start at 1: with 5 names in TagNames, 1 to 4 pass. The upper
  // bound also guards the lookup below.
  if (tag <= 0 || static_cast<std::size_t>(tag) >= s.TagNames.size()) {
    host_.ShowStatus(QStringLiteral("Chart: pick a Next row or an entry with a tag."));
    return;
  }
  QWidget* window = host_.Window();
  // Noted before chart_ is set, because only a new window is placed; an existing one stays where
  // the user moved it. If the window was destroyed, chart_ is null again and a new one is made.
  const bool fresh = !chart_;
  if (fresh) chart_ = new TagChartWindow(s, window);
  TagChartWindow* w = chart_;
  w->ShowTag(s.TagNames[static_cast<std::size_t>(tag)]);
  // Placed before show(), so the window does not appear somewhere else first. If Qt reports no
  // screen at all, an area of 1024 by 768 is assumed.
  if (fresh) {
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    w->move(ChartPlace(window->frameGeometry(), room, w));
  }
  w->show();
  w->raise();
  w->activateWindow();
}

// Several changes in a row lead to a single refresh: the first queues it and the rest return while
// it is pending. A hidden chart is left alone, as CmdChart calls ShowTag before showing it again.
void WindowCommands::RefreshChart() {
  if (!chart_ || chart_->isHidden() || chartRefreshPending_) return;
  chartRefreshPending_ = true;
  // A delay of 0 runs the refresh from the event loop, after the current command has returned to
  // it. The main window is the context object, so destroying it cancels the call.
  QTimer::singleShot(0, host_.Window(), [this] {
    // Cleared first, so that a change made during Refresh can queue another one. The chart may
    // have been destroyed since the call was queued, so it is tested again.
    chartRefreshPending_ = false;
    if (chart_) chart_->Refresh();
  });
}

}  // namespace brivo
