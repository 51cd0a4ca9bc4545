#include "app/commands.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include <optional>

#include "app/dialogs/dialogs.h"
#include "app/columns.h"
#include "app/rows.h"
#include "core/calendar.h"
#include "core/ordering.h"
#include "app/shellstate.h"
#include "core/session.h"
#include "app/qt/dialogrunner.h"
#include "app/menus.h"
#include "app/mainwindow.h"
#include "app/shell.h"
#include "app/viewcommands.h"
#include "core/filecommands.h"
#include "core/import.h"
#include "core/settings.h"
#include "core/tagplacing.h"
#include "core/views.h"

namespace brivo {

namespace {

bool InNextView() { return shell.session->ViewMode >= kViewNext; }

// The focused row's entry (CurrentEntry takes the row, then the entry), or -1.
int FocusedEntry() {
  Session& s = *shell.session;
  const int row = FocusedRow();
  CurrentEntry = row;
  const int entry = s.EntryOfRow(row);
  if (entry >= 0) CurrentEntry = entry;
  return entry;
}

void AfterEntryDialog() {
  if (DialogMode == 0)
    FocusList();
  else
    EntryChangeRefresh();
}

void CmdView() {
  Session& s = *shell.session;
  const int row = FocusedRow();
  if (row < 0) return;
  CurrentEntry = row;
  if (s.ViewMode >= kViewNext) {
    if (row >= static_cast<int>(s.NextList.size()) || s.NextList[row].tag == 0) return;
    DialogMode = -2;
  } else if (s.ViewMode > kViewAll) {
    const int n = static_cast<int>(s.ViewIndex.size());
    if (row < n) {
      CurrentEntry = s.ViewIndex[row];
      DialogMode = -1;
    } else if (row == n && s.IntervalsShown != 0 && n >= 2) {
      const int last = s.EntryList[s.ViewIndex[n - 1]].day;
      DialogMode = -DateKeyOfDayNumber(last + s.ViewAverage);
    } else {
      return;
    }
  } else {
    if (FocusedEntry() < 0) return;
    DialogMode = -1;
  }
  EntryDialog(shell.window);
  s.RefreshToday();
  FocusList();
}

void CmdEditOrDupli(int mode) {
  if (InNextView() || FocusedEntry() < 0) return;
  DialogMode = mode;
  EntryDialog(shell.window);
  AfterEntryDialog();
}

void CmdAdd() {
  if (InNextView()) return;
  DialogMode = 0;
  EntryDialog(shell.window);
  AfterEntryDialog();
}

void CmdDel() {
  Session& s = *shell.session;
  if (InNextView()) return;
  ApplyViewChange(DeleteFocusedRow(s, FocusedRow()));
}

void CmdPaste() {
  Session& s = *shell.session;
  if (InNextView()) return;
  DialogMode = PasteEntry(s) ? 1 : 0;
  AfterEntryDialog();
}

void CmdTagIns() {
  Session& s = *shell.session;
  if (InNextView()) return;
  const int focused = FocusedRow();
  const std::optional<TagInsRequest> request = TagInsDialog(shell.window, s);
  if (!request || ApplyTagToView(s, request->tag, request->position, request->name) == 0) {
    FocusList();
    return;
  }
  ApplyViewChange(RefreshAfterTagIns(s, focused));
}

// The list shows the file just switched to: all entries, the end row selected.
void ShowSwitchedFile() {
  Session& s = *shell.session;
  ResetView();
  ShowRows(static_cast<int>(s.EntryList.size()));
}

void CmdOpen() {
  Session& s = *shell.session;
  if (!OpenCommand(s, shell.window)) {
    FocusList();
    return;
  }
  FinishFileSwitch(s, false);
  ShowSwitchedFile();
}

void CmdSaveAs() {
  Session& s = *shell.session;
  if (InNextView()) return;
  if (!SaveAsCommand(s, shell.window) || !FinishFileSwitch(s, true)) {
    FocusList();
    return;
  }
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

void EntryChangeRefresh() {
  Session& s = *shell.session;
  const int row = RefreshAfterEntryChange(s);
  ShowAllHeaders();
  ShowRows(row);
}

void OnCommand(int id) {
  switch (id) {
    case kCmdView: CmdView(); break;
    case kCmdExit:
      if (shell.window) shell.window->close();
      break;
    case kCmdOpen: CmdOpen(); break;
    case kCmdEdit: CmdEditOrDupli(1); break;
    case kCmdAdd: CmdAdd(); break;
    case kCmdDupli: CmdEditOrDupli(2); break;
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
    default: break;  // 40005, 40035 and ids outside the table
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
