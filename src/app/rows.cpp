// SPDX-License-Identifier: MIT
#include "app/rows.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "app/columns.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/mainwindow.h"
#include "core/actionkey.h"
#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"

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
  const Session& s = *shell.session;
  view->SetHint(s.EntryList.empty() && s.ViewMode == ViewKind::All ? QString::fromLatin1(kEmptyLogHint)
                                                                   : QString());
  ShowSortArrow();
  view->viewport()->update();
  view->setFocus();
}

void ShowSortArrow() {
  if (!mainList.view || !shell.session) return;
  const Session& s = *shell.session;
  QHeaderView* header = mainList.view->horizontalHeader();
  const int column = s.SortColumn;
  // The Next view has an order of its own; SortState 2 is what a descending sort leaves.
  if (IsNextView(s.ViewMode) || column < kColDate || column > kColNum)
    header->setSortIndicator(-1, Qt::AscendingOrder);
  else
    header->setSortIndicator(column, s.SortState[column] == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void NothingDone(const QString& text) {
  if (shell.window) shell.window->ShowStatus(text);
  FocusList();
}

QString NotInNextView(const char* command) {
  return QStringLiteral("%1: not in the Next view (Esc returns to the entries).").arg(QLatin1String(command));
}

QString NoEntryHere(const char* command) {
  const Session& s = *shell.session;
  const QString name = QLatin1String(command);
  if (s.EntryList.empty()) return QStringLiteral("%1: the log has no entries yet.").arg(name);
  if (FocusedRow() < 0) return QStringLiteral("%1: no row is selected.").arg(name);
  return QStringLiteral("%1: the end row holds no entry; pick an entry.").arg(name);
}

bool InNextView() { return IsNextView(shell.session->ViewMode); }

void ShowMarkedEntry() { ShowRows(MarkedEntryRow(*shell.session)); }

void ResetView() {
  Session& s = *shell.session;
  ResetViewState(s);
  ShowAllHeaders();
}

bool ConfirmDelete(int entry) {
  const Session& s = *shell.session;
  std::string text = LoadString(kStrDeleteData);
  if (entry >= 0 && static_cast<std::size_t>(entry) < s.EntryList.size()) {
    // Which entry goes: its subject (cut when long) and its day.
    const EntryView e = s.View(static_cast<std::size_t>(entry));
    QString subject =
        QString::fromUtf8(e.subject.data(), static_cast<qsizetype>(e.subject.size())).simplified();
    if (subject.size() > 60) subject = subject.left(59) + QChar(0x2026);
    const SplitDate d = SplitDateKey(e.date);
    const QString day = d.year == s.Now.year ? QString::asprintf("%02d/%02d", d.month, d.day)
                                             : QString::asprintf("%04d/%02d/%02d", d.year, d.month, d.day);
    text = QStringLiteral("Delete '%1' of %2?").arg(subject, day).toStdString();
  }
  return ShowMessage(text, "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) == MsgResult::Ok;
}

void ApplyViewChange(const ViewChange& change) {
  // The save's message comes before the list shows the change, as it did from inside the save.
  ShowResult(change.saved);
  if (const std::string status = StatusText(change.saved); !status.empty() && shell.window)
    shell.window->ShowStatus(QString::fromStdString(status));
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
  if (outcome.kind == ActionKind::NextView && change.row < 0)
    NothingDone(QStringLiteral("Next: no entry has a tag yet."));
}

void OnColumnClick(int column) {
  Session& s = *shell.session;
  if (column < kColDate || column > kColNum) return;
  if (IsNextView(s.ViewMode)) {
    ShowSortArrow();  // the header's click moved it
    NothingDone(QStringLiteral("Sort: the Next view keeps its own order."));
    return;
  }
  const ColumnSortOutcome outcome = SortViewByColumn(s, column, FocusedRow());
  if (!outcome.sorted) return ShowSortArrow();
  if (outcome.setIvalHeader) SetColumnHeader(kColIval, outcome.ivalHeader);
  ShowRows(outcome.row);
}

}  // namespace brivo
