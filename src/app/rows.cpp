#include "app/rows.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "app/columns.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "core/actionkey.h"
#include "core/headertext.h"
#include "core/session.h"

#include "app/qt/hooks.h"
#include "app/shell.h"
#include "app/strings.h"

namespace brivo {

int FocusedRow() { return mainList.view ? mainList.view->FocusedRow() : -1; }

void FocusList() {
  if (mainList.view) mainList.view->setFocus();
}

void ShowRows(int row) {
  MainList* view = mainList.view;
  mainList.model->SyncRowCount();
  QItemSelectionModel* selection = view->selectionModel();
  selection->clearSelection();
  if (row >= 0 && row < mainList.model->rowCount()) {
    const QModelIndex index = mainList.model->index(row, kColSubj);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Centred up and down only: the row's subject cell must not scroll the list sideways.
    const int across = view->horizontalScrollBar()->value();
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    view->horizontalScrollBar()->setValue(across);
  } else {
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
  }
  view->viewport()->update();
  view->setFocus();
}

bool InNextView() { return shell.session->ViewMode >= kViewNext; }

void ShowMarkedEntry() { ShowRows(MarkedEntryRow(*shell.session)); }

void ResetView() {
  Session& s = *shell.session;
  ResetViewState(s);
  ShowAllHeaders();
}

bool ConfirmDelete() {
  return ShowMessage(LoadString(kStrDeleteData), "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) ==
         MsgResult::Ok;
}

void ApplyViewChange(const ViewChange& change) {
  // The save's message comes before the list shows the change, as it did from inside the save.
  ShowResult(change.saved);
  switch (change.headers) {
    case Headers::Keep: break;
    case Headers::All: ShowAllHeaders(); break;
    case Headers::View: ShowViewHeaders(change.headerCode); break;
  }
  if (change.row < 0)
    FocusList();
  else
    ShowRows(change.row);
}

void ActionRow() {
  Session& s = *shell.session;
  const ActionOutcome outcome = ActionKeyOnRow(s, FocusedRow());
  if (outcome.kind == ActionKind::None) return;
  ViewChange change = outcome.view;
  if (outcome.kind == ActionKind::NextView && change.row >= 0 && change.headers == Headers::Keep) {
    change.headers = Headers::View;
    change.headerCode = kHeaderNext;
  }
  ApplyViewChange(change);
}

void OnColumnClick(int column) {
  Session& s = *shell.session;
  if (s.ViewMode >= kViewNext || column < kColDate || column > kColNum) return;
  const ColumnSortOutcome outcome = SortViewByColumn(s, column, FocusedRow());
  if (!outcome.sorted) return;
  if (outcome.setIvalHeader) SetColumnHeader(kColIval, outcome.ivalHeader);
  ShowRows(outcome.row);
}

}  // namespace brivo
