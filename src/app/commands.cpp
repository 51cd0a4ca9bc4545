#include "app/commands.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include <optional>
#include <string>

#include "app/columns.h"
#include "app/dialogs/dialogs.h"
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
#include "core/changes.h"
#include "core/entries.h"
#include "core/filecommands.h"
#include "core/history.h"
#include "core/import.h"
#include "core/livefile.h"
#include "core/logwriter.h"
#include "core/ordering.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/tagplacing.h"
#include "core/views.h"

namespace brivo {

namespace {

// The focused row's entry, or -1.
int FocusedEntry() { return shell.session->EntryOfRow(FocusedRow()); }

void AfterEntryDialog(const std::optional<Change>& applied, HistoryStep& step) {
  if (applied)
    EntryChangeRefresh(*applied, &step);
  else
    FocusList();
}

void CmdView() {
  Session& s = *shell.session;
  const int row = FocusedRow();
  if (row < 0) return;
  if (InNextView()) {
    const std::optional<RowSummary> summary = NextRowSummary(s, row);
    if (!summary) return;
    ViewEntryDialog(shell.window, s, *summary);
  } else if (const int entry = s.EntryOfRow(row); entry >= 0) {
    ViewEntryDialog(shell.window, s, s.EntryList.Get(static_cast<std::size_t>(entry)));
  } else {
    // The end row of a view shows its predicted date.
    const std::optional<RowSummary> summary = s.IsEndRow(row) ? EndRowSummary(s) : std::nullopt;
    if (!summary) return;
    ViewEntryDialog(shell.window, s, *summary);
  }
  s.RefreshToday();
  FocusList();
}

// Edit replaces the focused entry, Dupli adds the draft as a new one.
void CmdEditOrDupli(bool replace) {
  Session& s = *shell.session;
  if (InNextView()) return;
  const int entry = FocusedEntry();
  if (entry < 0) return;
  HistoryStep step = StepBefore(s, replace ? ChangeKind::Edit : ChangeKind::Duplicate, replace ? entry : -1);
  const std::optional<EntryDraft> draft =
      EntryDialog(shell.window, s, s.EntryList.Get(static_cast<std::size_t>(entry)));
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
  if (InNextView()) return;
  HistoryStep step = StepBefore(s, ChangeKind::Add, -1);
  const std::optional<EntryDraft> draft = EntryDialog(shell.window, s);
  std::optional<Change> applied;
  if (Change change; draft && AddEntry(s, *draft, &change) >= 0) applied = std::move(change);
  AfterEntryDialog(applied, step);
}

void CmdDel() {
  Session& s = *shell.session;
  if (InNextView()) return;
  const int row = FocusedRow();
  if (DeleteAsks(s, row) && !ConfirmDelete()) {
    FocusList();
    return;
  }
  HistoryStep step = StepBefore(s, ChangeKind::Delete, s.EntryOfRow(row));
  Change applied;
  ViewChange change = DeleteFocusedRow(s, row, &applied);
  if (applied.kind == ChangeKind::Delete && applied.entry.from >= 0) RecordStep(std::move(step));
  ShowEntryChange(std::move(change));
}

void CmdPaste() {
  Session& s = *shell.session;
  if (InNextView()) return;
  const std::optional<std::string> text = services.clipboardText ? services.clipboardText() : std::nullopt;
  // A clipboard that holds no line to import says nothing.
  Change applied;
  HistoryStep step = StepBefore(s, ChangeKind::Import, -1);
  if (text && ImportLine(s, *text, &applied))
    EntryChangeRefresh(applied, &step);
  else
    FocusList();
}

void CmdTagIns() {
  Session& s = *shell.session;
  if (InNextView()) return;
  const int focused = FocusedRow();
  const std::optional<TagInsRequest> request = TagInsDialog(shell.window, s);
  Change applied;
  if (!request || ApplyTagToView(s, request->tag, request->position, request->name, &applied) == 0) {
    FocusList();
    return;
  }
  HistoryStep step = StepBefore(s, ChangeKind::Tag, -1);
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
  if (shell.window) shell.window->WatchLog();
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
  const std::string path = AskOpenPath(shell.window);
  if (path.empty()) {
    FocusList();
    return;
  }
  if (!Succeeded(OpenCommand(s, path))) return;
  FinishFileSwitch(s);
  ShowSwitchedFile();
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
  if (InNextView()) return;
  const SavePath target = AskSavePath(shell.window, s.CurrentFile);
  const std::string& path = target.path;
  if (path.empty() || !ConfirmSaveAsTarget(s, target)) {
    FocusList();
    return;
  }
  if (!Succeeded(SaveAsCommand(s, path))) return;
  if (ShowMessage(LoadString(kStrLoadSaved), "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) !=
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
  FocusList();
}

void CmdWidthFix() {
  shell.WidthFix = 1 - shell.WidthFix;
  if (shell.widthFixItem) shell.widthFixItem->setChecked(shell.WidthFix == 1);
  FocusList();
}

}  // namespace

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

void EntryChangeRefresh(const Change& applied, HistoryStep* step) {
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
  Result told;
  for (Problem& p : change.saved.problems)
    if (p.kind != Problem::Kind::NotWritable) told.problems.push_back(std::move(p));
  change.saved = std::move(told);
  ApplyViewChange(change);
  RefreshHistoryWindow();
  if (change.merged && shell.window)
    shell.window->ShowStatus(QStringLiteral("Saved onto the log another program changed."));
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
    case kCmdNext: CmdNext(); break;
    case kCmdChart: CmdChart(); break;
    default: break;  // kCmdFile, kCmdVersion and ids outside the table
  }
}

void OnContextMenu(int globalX, int globalY) {
  Session& s = *shell.session;
  if (shell.ActionKeyState == 1 && s.options.Action != 0) {
    // Holding the action key: Home, on a fresh clock.
    s.RefreshToday();
    CmdHome();
  } else if (!InNextView() && shell.editMenu) {
    shell.ActionKeyState = 2;
    // The chosen item runs through its own triggered connection, as a menu command.
    QAction* chosen = RunMenu(*shell.editMenu, QPoint(globalX, globalY));
    (void)chosen;
  }
  shell.ActionKeyState = 0;
}

}  // namespace brivo
