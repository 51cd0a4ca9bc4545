#include "app/mainlist.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <algorithm>

#include "app/listmodel.h"

namespace brivo {

ListState mainList;

MainList::MainList(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  setWordWrap(false);
  setShowGrid(false);
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  horizontalHeader()->setSectionsMovable(true);
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  holdTimer_.setSingleShot(true);
  holdTimer_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(&holdTimer_, &QTimer::timeout, this, [this] {
    if (onContextMenu) onContextMenu(holdPos_);
  });
}

int MainList::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

QPoint MainList::FocusedRowPoint() const {
  const int row = FocusedRow();
  if (row < 0) return viewport()->mapToGlobal(QPoint(0, 0));
  const QRect r = visualRect(model()->index(row, 3));
  return viewport()->mapToGlobal(r.center());
}

void MainList::Page(int key) {
  QKeyEvent page(QEvent::KeyPress, key, Qt::NoModifier);
  QTableView::keyPressEvent(&page);
}

void MainList::GoToRow(int row) {
  const int rows = model() ? model()->rowCount() : 0;
  if (rows == 0) return;
  row = std::clamp(row, 0, rows - 1);
  // The subject's cell, as everywhere else: the table's own keys would pick the row's
  // first or last cell and, from the last, lose the row's highlight.
  const QModelIndex index = model()->index(row, kColSubj);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

void MainList::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = mods == Qt::NoModifier;
  // With or without Ctrl, Home and End go to the first and last row: a list of rows has no
  // first or last cell.
  if ((plain || mods == Qt::ControlModifier) &&
      (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
    GoToRow(event->key() == Qt::Key_Home ? 0 : (model() ? model()->rowCount() : 0) - 1);
    event->accept();
    return;
  }
  if (plain) {
    const int rows = model() ? model()->rowCount() : 0;
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (event->isAutoRepeat()) {
          if (onActionHeld) onActionHeld();
        } else if (onActionDown) {
          onActionDown();
        }
        event->accept();
        return;
      case Qt::Key_Escape:
        // Out of a view, back to all entries; in all entries Escape does nothing.
        if (onEscape) onEscape();
        event->accept();
        return;
      case Qt::Key_Right: Page(Qt::Key_PageDown); return;
      case Qt::Key_Left: Page(Qt::Key_PageUp); return;
      case Qt::Key_Up:
        if (FocusedRow() == 0) {
          GoToRow(rows - 1);
          return;
        }
        break;
      case Qt::Key_Down:
        if (rows > 0 && FocusedRow() == rows - 1) {
          GoToRow(0);
          return;
        }
        break;
      default: break;
    }
  }
  QTableView::keyPressEvent(event);
}

void MainList::keyReleaseEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (!event->isAutoRepeat() && onActionUp) onActionUp();
    event->accept();
    return;
  }
  QTableView::keyReleaseEvent(event);
}

void MainList::contextMenuEvent(QContextMenuEvent* event) {
  holdTimer_.stop();
  if (onContextMenu)
    onContextMenu(event->reason() == QContextMenuEvent::Keyboard ? FocusedRowPoint() : event->globalPos());
  event->accept();
}

void MainList::mousePressEvent(QMouseEvent* event) {
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    holdPos_ = event->globalPosition().toPoint();
    holdTimer_.start();
  }
}

void MainList::mouseMoveEvent(QMouseEvent* event) {
  if (holdTimer_.isActive() &&
      (event->globalPosition().toPoint() - holdPos_).manhattanLength() > QApplication::startDragDistance())
    holdTimer_.stop();
  QTableView::mouseMoveEvent(event);
}

void MainList::mouseReleaseEvent(QMouseEvent* event) {
  holdTimer_.stop();
  QTableView::mouseReleaseEvent(event);
}

}  // namespace brivo
