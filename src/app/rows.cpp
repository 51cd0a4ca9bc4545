// SPDX-License-Identifier: MIT
#include "app/rows.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "app/columns.h"
#include "app/listmodel.h"
#include "app/mainlist.h"
#include "app/windowhost.h"
#include "core/actionkey.h"
#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/rules/headertext.h"

#include "app/qt/hooks.h"
#include "app/strings.h"

namespace brivo {

// Carries changes of the session into the list on screen and runs the operations that start from
// the focused row. Core functions change the session and return an outcome; the methods here then
// show any message, set the headers and fill the list again. ShowRows is the common last step,
// which brings row count, selection, hint and sort arrow in line with the session. Where a command
// changes nothing, a status text gives the reason and the list takes the focus back.
int ListRows::FocusedRow() const { return view_.FocusedRow(); }

void ListRows::FocusList() { view_.setFocus(); }

// The row count is taken from the session first, because the range check and the index below must
// see the new rows. A row outside the list, such as -1, leaves no selection and no current row.
void ListRows::ShowRows(int row) {
  MainList* view = &view_;
  model_.SyncRowCount();
  QItemSelectionModel* selection = view->selectionModel();
  selection->clearSelection();
  if (row >= 0 && row < model_.rowCount()) {
    const QModelIndex index = model_.index(row, kColSubj);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Centred up and down only: the row's subject cell must not scroll the list sideways.
    const int across = view->horizontalScrollBar()->value();
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    view->horizontalScrollBar()->setValue(across);
  } else {
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
  }
  const Session& s = session_;
  view->SetHint(s.EntryList.empty() && s.ViewMode == ViewKind::All ? QString::fromLatin1(kEmptyLogHint)
                                                                   : QString());
  ShowSortArrow();
  view->viewport()->update();
  view->setFocus();
}

// Section -1 takes the arrow away. The range check also guards the SortState index, so it has to
// come before the lookup.
void ListRows::ShowSortArrow() {
  const Session& s = session_;
  QHeaderView* header = view_.horizontalHeader();
  const int column = s.SortColumn;
  // The Next view has an order of its own; SortState 2 is what a descending sort leaves.
  if (IsNextView(s.ViewMode) || column < kColDate || column > kColNum)
    header->setSortIndicator(-1, Qt::AscendingOrder);
  else
    header->setSortIndicator(column, s.SortState[column] == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ListRows::NothingDone(const QString& text) {
  host_.ShowStatus(text);
  FocusList();
}

QString NotInNextView(const char* command) {
  return QStringLiteral("%1: not in the Next view (Esc returns to the entries).").arg(QLatin1String(command));
}

// The cases run from the widest to the narrowest: an empty log, then no focused row. The last text
// assumes the caller has already found that the focused row holds no entry.
QString ListRows::NoEntryHere(const char* command) const {
  const Session& s = session_;
  const QString name = QLatin1String(command);
  if (s.EntryList.empty()) return QStringLiteral("%1: the log has no entries yet.").arg(name);
  if (FocusedRow() < 0) return QStringLiteral("%1: no row is selected.").arg(name);
  return QStringLiteral("%1: the end row holds no entry; pick an entry.").arg(name);
}

bool ListRows::InNextView() const { return IsNextView(session_.ViewMode); }

void ListRows::ShowMarkedEntry() { ShowRows(MarkedEntryRow(session_)); }

void ListRows::ResetView() {
  ResetViewState(session_);
  columns_.ShowAllHeaders();
}

bool ListRows::ConfirmDelete(int entry) const {
  const Session& s = session_;
  std::string text = LoadString(kStrDeleteData);
  if (entry >= 0 && static_cast<std::size_t>(entry) < s.EntryList.size()) {
    // Which entry goes: its subject (cut when long) and its day.
    const EntryView e = s.View(static_cast<std::size_t>(entry));
    QString subject =
        QString::fromUtf8(e.subject.data(), static_cast<qsizetype>(e.subject.size())).simplified();
    // 59 characters and the ellipsis make 60, so a subject of exactly 60 stays whole and one of 61
    // is cut.
    if (subject.size() > 60) subject = subject.left(59) + QChar(0x2026);
    // The year shows only when it differs from the current one: 06/19 this year, 2019/06/19
    // otherwise.
    const SplitDate d = SplitDateKey(e.date);
    const QString day = d.year == s.Now.year ? QString::asprintf("%02d/%02d", d.month, d.day)
                                             : QString::asprintf("%04d/%02d/%02d", d.year, d.month, d.day);
    text = QStringLiteral("Delete '%1' of %2?").arg(subject, day).toStdString();
  }
  return ShowMessage(host_.Hooks(), text, "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) ==
         MsgResult::Ok;
}

void ListRows::ApplyViewChange(const ViewChange& change) {
  // The save's message comes before the list shows the change, as it did from inside the save.
  ShowResult(host_.Hooks(), change.saved);
  if (const std::string status = StatusText(change.saved); !status.empty())
    host_.ShowStatus(QString::fromStdString(status));
  // Headers are set before ShowRows, so the list is filled and scrolled under its final columns.
  switch (change.headers) {
    case Headers::Keep: break;
    case Headers::All: columns_.ShowAllHeaders(); break;
    case Headers::View: columns_.ShowViewHeaders(change.headerCode); break;
  }
  if (change.row < 0)
    FocusList();
  else
    ShowRows(change.row);
}

void ListRows::ActionRow() {
  Session& s = session_;
  const ActionOutcome outcome = ActionKeyOnRow(s, FocusedRow());
  if (outcome.kind == ActionKind::None) return;
  ViewChange change = outcome.view;
  // A move to the Next view that names a row but leaves the headers alone gets that view's headers
  // here; the outcome is copied into change so that this can be altered.
  if (outcome.kind == ActionKind::NextView && change.row >= 0 && change.headers == Headers::Keep) {
    change.headers = Headers::View;
    change.headerCode = kHeaderNext;
  }
  ApplyViewChange(change);
  // Said after ApplyViewChange, so that a status text of the save does not take its place.
  if (outcome.kind == ActionKind::NextView && change.row < 0)
    NothingDone(QStringLiteral("Next: no entry has a tag yet."));
}

void ListRows::OnColumnClick(int column) {
  Session& s = session_;
  if (column < kColDate || column > kColNum) return;
  if (IsNextView(s.ViewMode)) {
    ShowSortArrow();  // the header's click moved it
    NothingDone(QStringLiteral("Sort: the Next view keeps its own order."));
    return;
  }
  const ColumnSortOutcome outcome = SortViewByColumn(s, column, FocusedRow());
  // Nothing was sorted, but the click may have moved the header's arrow: it is put back to the
  // session's order.
  if (!outcome.sorted) return ShowSortArrow();
  if (outcome.setIvalHeader) columns_.SetColumnHeader(kColIval, outcome.ivalHeader);
  ShowRows(outcome.row);
}

}  // namespace brivo
