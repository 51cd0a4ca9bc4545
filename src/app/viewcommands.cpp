#include "app/viewcommands.h"

#include "app/dialogs/dialogs.h"
#include "app/columns.h"
#include "app/rows.h"
#include "core/ordering.h"
#include "app/shellstate.h"
#include "core/store.h"
#include "app/mainwindow.h"
#include "app/shell.h"
#include "core/actionkey.h"
#include "core/views.h"

namespace brivo {

namespace {

bool InNextView() { return store.ViewMode >= kViewNext; }
bool NoTags() { return store.TagMap.size() <= 1; }  // only the reserved "no tag" name

}  // namespace

void ShowView() {
  if (store.ViewMode <= 9) {
    FocusList();
  } else if (store.ViewIndex.empty()) {
    ResetView();
    ShowRows(static_cast<int>(store.EntryList.size()));
  } else {
    ShowViewHeaders(store.ViewTag);
    ShowRows(static_cast<int>(store.ViewIndex.size()));
  }
}

void OpenNextView(int tag) {
  const int row = EnterNextView(tag);
  if (row < 0) {
    FocusList();
    return;
  }
  ShowViewHeaders(-100);
  ShowRows(row);
}

void CmdHome() {
  SortByDate();
  if (store.RecomputeTagIntervals) {
    ComputeTagIntervals();
    store.RecomputeTagIntervals = false;
  }
  ResetView();
  ShowRows(static_cast<int>(store.EntryList.size()));
}

void CmdFilter() {
  if (InNextView()) return;
  store.ViewTag = -10;
  FilterDialog(shell.window);
  ShowView();
}

void CmdTagList() {
  if (NoTags()) return;
  store.ViewTag = 0;
  DialogMode = 0;
  TagListDialog(shell.window, 112);
  if (!InNextView()) ShowView();
}

void CmdTag() {
  if (InNextView()) return;
  DialogMode = 1;
  if (NoTags()) return;
  store.ViewTag = 0;
  const int row = FocusedRow();
  CurrentEntry = row;
  const int entry = EntryOfRow(row);
  if (entry < 0) return;
  CurrentEntry = entry;
  if (store.EntryList[entry].tags.empty()) return;
  TagListDialog(shell.window, 113);
  if (!InNextView()) ShowView();
}

void CmdReverse() {
  if (ReverseCommand()) ShowView();
}

void CmdOut() {
  if (store.ViewMode < 1 || store.ViewMode > 99) return;
  const ViewChange change = TakeRowOut(FocusedRow());
  ApplyViewChange(change);
}

void CmdNext() {
  store.ViewTag = 0;
  OpenNextView(0);
}

}  // namespace brivo
