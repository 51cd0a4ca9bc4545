// SPDX-License-Identifier: MIT
#include "app/commands.h"

#include <QAction>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPoint>

#include <optional>
#include <string>

#include "app/columns.h"
#include "app/dialogs/dialogs.h"
#include "app/help.h"
#include "app/historywindow.h"
#include "app/mainwindow.h"
#include "app/menus.h"
#include "app/qt/dialogrunner.h"
#include "app/qt/fileprompt.h"
#include "app/qt/hooks.h"
#include "app/rows.h"
#include "app/shell.h"
#include "app/strings.h"
#include "app/undo.h"
#include "app/viewcommands.h"
#include "core/filecommands.h"
#include "core/log/import.h"
#include "core/log/logwriter.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"
#include "core/settings.h"
#include "core/undostep.h"
#include "core/views.h"

namespace brivo {

namespace {

// The focused row's entry, or -1.
int FocusedEntry() { return shell.session->EntryOfRow(FocusedRow()); }

void AfterEntryDialog(const std::optional<Change>& applied, UndoStep& step) {
  if (applied)
    EntryChangeRefresh(*applied, &step);
  else
    FocusList();
}

void CmdView() {
  Session& s = *shell.session;
  const int row = FocusedRow();
  if (row < 0) return NothingDone(QStringLiteral("View: no row is selected."));
  if (InNextView()) {
    const std::optional<RowSummary> summary = NextRowSummary(s, row);
    if (!summary) return NothingDone(QStringLiteral("View: the today row holds no entry."));
    ViewEntryDialog(shell.window, s, *summary);
  } else if (const int entry = s.EntryOfRow(row); entry >= 0) {
    ViewEntryDialog(shell.window, s, s.EntryList.Get(static_cast<std::size_t>(entry)));
  } else {
    // The end row of a view shows its predicted date.
    if (s.ViewMode == ViewKind::All) return NothingDone(NoEntryHere("View"));
    const std::optional<RowSummary> summary = s.IsEndRow(row) ? EndRowSummary(s) : std::nullopt;
    if (!summary)
      return NothingDone(QStringLiteral("View: no predicted date; it needs two rows or more in date order."));
    ViewEntryDialog(shell.window, s, *summary);
  }
  s.RefreshToday();
  FocusList();
}

// Edit replaces the focused entry, Dupli adds the draft as a new one.
void CmdEditOrDupli(bool replace) {
  Session& s = *shell.session;
  const char* name = replace ? "Edit" : "Dupli";
  if (InNextView()) return NothingDone(NotInNextView(name));
  const int entry = FocusedEntry();
  if (entry < 0) return NothingDone(NoEntryHere(name));
  UndoStep step = StepBefore(s, replace ? ChangeKind::Edit : ChangeKind::Duplicate, replace ? entry : -1);
  const std::optional<EntryDraft> draft =
      EntryDialog(shell.window, s, s.EntryList.Get(static_cast<std::size_t>(entry)),
                  replace ? EditorKind::Edit : EditorKind::Duplicate);
  std::optional<Change> applied;
  if (draft) {
    Change change;
    if (replace ? ReplaceEntry(s, entry, *draft, &change) : DuplicateEntry(s, *draft, &change) >= 0)
      applied = std::move(change);
  }
  AfterEntryDialog(applied, step);
}

void CmdAdd() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("Add"));
  UndoStep step = StepBefore(s, ChangeKind::Add, -1);
  const std::optional<EntryDraft> draft = EntryDialog(shell.window, s);
  std::optional<Change> applied;
  if (Change change; draft && AddEntry(s, *draft, &change) >= 0) applied = std::move(change);
  AfterEntryDialog(applied, step);
}

void CmdDel() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("Del"));
  const int row = FocusedRow();
  // No question whose answer could not delete anything.
  if (s.EntryOfRow(row) < 0) return NothingDone(NoEntryHere("Del"));
  if (DeleteAsks(s, row) && !ConfirmDelete(s.EntryOfRow(row))) {
    FocusList();
    return;
  }
  // The entry after it takes the focus, as in any list, rather than the end row.
  const int after = s.EntryOfRow(row + 1);
  const std::string nextLine = after >= 0 ? SavedLine(s, s.View(static_cast<std::size_t>(after))) : "";
  UndoStep step = StepBefore(s, ChangeKind::Delete, s.EntryOfRow(row));
  Change applied;
  ViewChange change = DeleteFocusedRow(s, row, &applied);
  const bool deleted = applied.kind == ChangeKind::Delete && applied.entry.from >= 0;
  if (deleted) RecordStep(std::move(step));
  ShowEntryChange(std::move(change));
  if (deleted && !nextLine.empty())
    for (int r = 0; r < s.ViewRowCount(); ++r)
      if (SavedLine(s, s.View(static_cast<std::size_t>(s.EntryOfRow(r)))) == nextLine) return ShowRows(r);
}

void CmdPaste() {
  const std::optional<std::string> text = services.clipboardText ? services.clipboardText() : std::nullopt;
  if (!InNextView() && (!text || text->empty()))
    return NothingDone(QStringLiteral("Paste: the clipboard holds no text."));
  PasteLine(text.value_or(std::string()));
}

}  // namespace

void PasteLine(const std::string& text) {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("Paste"));
  Change applied;
  UndoStep step = StepBefore(s, ChangeKind::Import, -1);
  const Result imported = ImportLine(s, text, &applied);
  if (imported) return EntryChangeRefresh(applied, &step);
  const std::string why = imported.problems.empty() ? std::string() : RefusalText(imported.problems.front());
  NothingDone(QStringLiteral("Paste: %1.").arg(QString::fromStdString(why)));
}

namespace {

// The focused entry as the one log line that Paste reads back.
void CmdCopy() {
  Session& s = *shell.session;
  const int entry = FocusedEntry();
  if (entry < 0) return NothingDone(NoEntryHere("Copy"));
  QGuiApplication::clipboard()->setText(
      QString::fromStdString(SavedLine(s, s.View(static_cast<std::size_t>(entry)))));
  if (shell.window) shell.window->ShowStatus(QStringLiteral("Copied as a log line: Ctrl+V pastes it."));
  FocusList();
}

void CmdTagIns() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("TagIns"));
  const int focused = FocusedRow();
  const std::optional<TagInsRequest> request = TagInsDialog(shell.window, s);
  if (!request) return FocusList();
  Change applied;
  if (ApplyTagToView(s, request->tag, request->position, request->name, &applied) == 0)
    return NothingDone(QStringLiteral("TagIns: no entry changed."));
  UndoStep step = StepBefore(s, ChangeKind::Tag, -1);
  StepApplied(s, step, applied);
  ViewChange change = RefreshAfterTagIns(s, focused, applied);
  RecordStep(std::move(step));
  ShowEntryChange(std::move(change));
}

// The list shows the file just switched to: all entries, the end row selected.
void ShowSwitchedFile() {
  Session& s = *shell.session;
  ClearHistory();
  ResetView();
  ShowRows(static_cast<int>(s.EntryList.size()));
  ShowResult(LoadNotices(s));
  RefreshHistoryWindow();
  if (shell.window) {
    shell.window->WatchLog();
    shell.window->SyncWithOtherDevices();
  }
}

// Shows what a failed step said and puts the focus back on the list; false for that case.
bool Succeeded(const Result& result) {
  if (result) return true;
  ShowResult(result);
  FocusList();
  return false;
}

void CmdOpen() {
  Session& s = *shell.session;
  // Where the open log is: its neighbours are the likeliest other logs.
  const std::string folder =
      s.CurrentFile.empty() ? std::string()
                            : QFileInfo(QString::fromStdString(s.CurrentFile)).absolutePath().toStdString();
  const std::string path = AskOpenPath(shell.window, folder);
  if (path.empty()) {
    FocusList();
    return;
  }
  OpenLogFile(path);
}

// A view written over the open log removes the entries outside it from the file: say so
// first. Any other file that is there is replaced only once the user agreed.
bool ConfirmSaveAsTarget(const Session& s, const SavePath& target) {
  const std::size_t saved = ViewOnlyLineCount(s);
  const std::size_t removed = s.EntryList.size() - saved;
  if (saved == 0 || removed == 0 || !SameFile(target.path, s.CurrentFile)) return ConfirmReplace(target);
  const std::string text =
      LoadString(kStrReplaceLogWithView, {std::to_string(saved), std::to_string(removed)});
  return ShowMessage(text, "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) == MsgResult::Ok;
}

void CmdSaveAs() {
  Session& s = *shell.session;
  if (InNextView()) return NothingDone(NotInNextView("SaveAs"));
  const SavePath target = AskSavePath(shell.window, s.CurrentFile);
  const std::string& path = target.path;
  if (path.empty() || !ConfirmSaveAsTarget(s, target)) {
    FocusList();
    return;
  }
  if (!Succeeded(SaveAsCommand(s, path))) return;
  if (ShowMessage(LoadString(kStrLoadSaved), "Save As", MsgButtons::YesNo, MsgIcon::Question, 1) !=
      MsgResult::Ok) {
    FocusList();
    return;
  }
  if (!Succeeded(SwitchToSavedFile(s, path))) return;
  ShowSwitchedFile();
}

void CmdOption() {
  Session& s = *shell.session;
  const std::optional<Options> chosen = OptionDialog(shell.window, s.options);
  if (!chosen) {
    FocusList();
    return;
  }
  s.options = *chosen;
  SaveSettings(s);
  if (shell.window) shell.window->RebuildFont();
  s.RefreshToday();
  ResetView();
  SortByDate(s);
  ShowMarkedEntry();
}

void CmdWidthSave() {
  Session& s = *shell.session;
  if (shell.window) shell.window->Layout();
  SaveColumnWidths();
  SaveWidths(s);
  if (shell.window) shell.window->ShowStatus(QStringLiteral("Column widths saved."));
  FocusList();
}

void CmdWidthFix() {
  shell.WidthFix = 1 - shell.WidthFix;
  if (shell.widthFixItem) shell.widthFixItem->setChecked(shell.WidthFix == 1);
  if (shell.window)
    shell.window->ShowStatus(shell.WidthFix == 1
                                 ? QStringLiteral("WidthFix: the columns keep their widths.")
                                 : QStringLiteral("WidthFix off: the columns follow the window's width."));
  FocusList();
}

}  // namespace

void OpenLogFile(const std::string& path) {
  Session& s = *shell.session;
  if (!Succeeded(OpenCommand(s, path))) return;
  FinishFileSwitch(s);
  ShowSwitchedFile();
}

void SaveLogElsewhere() {
  Session& s = *shell.session;
  const SavePath target = AskSavePath(shell.window, std::string());
  const std::string& path = target.path;
  if (path.empty() || !ConfirmReplace(target)) {
    FocusList();
    return;
  }
  // The file that was not read is the one thing this must not write.
  if (SameFile(path, s.CurrentFile)) {
    ShowResult(Result::NotWritable(path));
    FocusList();
    return;
  }
  if (!Succeeded(SaveAsCommand(s, path)) || !Succeeded(SwitchToSavedFile(s, path))) return;
  ShowSwitchedFile();
}

void EntryChangeRefresh(const Change& applied, UndoStep* step) {
  Session& s = *shell.session;
  if (step) StepApplied(s, *step, applied);
  ViewChange change = RefreshAfterEntryChange(s, applied);
  if (step) {
    StepRefreshed(s, *step, change.row);
    RecordStep(std::move(*step));
  }
  ShowEntryChange(std::move(change));
}

void ShowEntryChange(ViewChange change) {
  Session& s = *shell.session;
  // A log that was not read is not written over: the user picks a file for it instead.
  const bool offerSaveAs = change.saved.Has(Problem::Kind::NotWritable);
  // Another writer holds the lock: the window saves the change once it is free.
  const bool waits = change.saved.Has(Problem::Kind::Busy) && shell.window;
  Result told;
  for (Problem& p : change.saved.problems)
    if (p.kind != Problem::Kind::NotWritable && !(waits && p.kind == Problem::Kind::Busy))
      told.problems.push_back(std::move(p));
  change.saved = std::move(told);
  ApplyViewChange(change);
  RefreshHistoryWindow();
  if (change.merged && shell.window) {
    const std::string status = StatusText(change.saved);
    shell.window->ShowStatus(
        QStringLiteral("Saved onto the log another program changed.") +
        (status.empty() ? QString() : QStringLiteral(" ") + QString::fromStdString(status)));
  }
  if (waits) shell.window->WaitForLock();
  if (offerSaveAs && ShowMessage(MessageBoxes(Result::NotWritable(s.CurrentFile)).front()) == MsgResult::Ok)
    SaveLogElsewhere();
}

void OnCommand(int id) {
  switch (id) {
    case kCmdView: CmdView(); break;
    case kCmdExit:
      if (shell.window) shell.window->close();
      break;
    case kCmdOpen: CmdOpen(); break;
    case kCmdEdit: CmdEditOrDupli(true); break;
    case kCmdAdd: CmdAdd(); break;
    case kCmdDupli: CmdEditOrDupli(false); break;
    case kCmdDel: CmdDel(); break;
    case kCmdOut: CmdOut(); break;
    case kCmdFilter: CmdFilter(); break;
    case kCmdOption: CmdOption(); break;
    case kCmdHome: CmdHome(); break;
    case kCmdTagIns: CmdTagIns(); break;
    case kCmdWidthSave: CmdWidthSave(); break;
    case kCmdTagList: CmdTagList(); break;
    case kCmdTag: CmdTag(); break;
    case kCmdSaveAs: CmdSaveAs(); break;
    case kCmdWidthFix: CmdWidthFix(); break;
    case kCmdReverse: CmdReverse(); break;
    case kCmdPaste: CmdPaste(); break;
    case kCmdCopy: CmdCopy(); break;
    case kCmdHelp: ShowHelp(shell.window); break;
    case kCmdAbout: ShowAbout(); break;
    case kCmdNext: CmdNext(); break;
    case kCmdChart: CmdChart(); break;
    default: break;  // kCmdFile, kCmdVersion and ids outside the table
  }
}

void OnRowDoubleClick(int row) {
  const Session& s = *shell.session;
  if (row < 0) return;
  OnCommand(InNextView() || s.EntryOfRow(row) < 0 ? kCmdView : kCmdEdit);
}

void OnContextMenu(int globalX, int globalY) {
  Session& s = *shell.session;
  if (shell.ActionKeyState == 1 && s.options.Action != 0) {
    // Holding the action key: Home, on a fresh clock.
    s.RefreshToday();
    CmdHome();
  } else if (InNextView()) {
    NothingDone(QStringLiteral("The Edit menu works on entries: not in the Next view."));
  } else if (shell.editMenu) {
    shell.ActionKeyState = 2;
    // The chosen item runs through its own triggered connection, as a menu command.
    QAction* chosen = RunMenu(*shell.editMenu, QPoint(globalX, globalY));
    (void)chosen;
  }
  shell.ActionKeyState = 0;
}

}  // namespace brivo
