// SPDX-License-Identifier: MIT
#include "app/mainlist.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QToolTip>

#include <algorithm>

#include "app/listmodel.h"

namespace brivo {

// Turns keys, clicks and long presses on a single-selection table into row moves and calls of the
// on... callbacks, each skipped while unset. GoToRow and a double click put the focus on the
// subject's cell and select its row. A left press starts holdTimer_, which asks for the context
// menu at the pressed point unless a move, a release, a double click or another menu request stops
// it first. Painting adds a hint under the last row, and tooltips add the text a cell had to cut.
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
  // The arrow follows the session's sort state (ShowSortArrow); Qt's own sorting stays off.
  horizontalHeader()->setSortIndicatorShown(true);
  // Section -1 is no column: no arrow shows until one is set.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  holdTimer_.setSingleShot(true);
  holdTimer_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(&holdTimer_, &QTimer::timeout, this, [this] {
    if (onContextMenu) onContextMenu(holdPos_);
  });
}

// Gives -1 without a current cell, which callers must tell from row 0.
int MainList::FocusedRow() const {
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

// In screen coordinates, as onContextMenu gets them from the mouse too: the centre of the row's
// subject cell, or the viewport's top left corner without a focused row.
QPoint MainList::FocusedRowPoint() const {
  const int row = FocusedRow();
  if (row < 0) return viewport()->mapToGlobal(QPoint(0, 0));
  const QRect r = visualRect(model()->index(row, 3));
  return viewport()->mapToGlobal(r.center());
}

// Hands a made-up key press straight to the base class, past this class's own keyPressEvent, so
// Left and Right move just as Page Up and Page Down do.
void MainList::Page(int key) {
  QKeyEvent page(QEvent::KeyPress, key, Qt::NoModifier);
  QTableView::keyPressEvent(&page);
}

void MainList::GoToRow(int row) {
  const int rows = model() ? model()->rowCount() : 0;
  // Must come before the clamp, whose upper bound would be -1 in an empty list. With 10 rows, -1
  // becomes 0 and 12 becomes 9.
  if (rows == 0) return;
  row = std::clamp(row, 0, rows - 1);
  // The subject's cell, as everywhere else: the table's own keys would pick the row's
  // first or last cell and, from the last, lose the row's highlight.
  const QModelIndex index = model()->index(row, kColSubj);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  scrollTo(index);
}

// The steps go from the window's shortcuts to the list's own keys, and what none of them takes
// ends in the base class. A step that handles the key returns, so that Qt doesn't act on it a
// second time.
void MainList::keyPressEvent(QKeyEvent* event) {
  // A window that holds the keyboard without being the active one (a dialog just closed on
  // a display without a window manager) gets no shortcuts: the window's keys still run.
  if (window() && !window()->isActiveWindow()) {
    const QKeySequence pressed(event->keyCombination());
    for (QAction* action : window()->actions())
      if (action->isEnabled() && action->shortcuts().contains(pressed)) {
        action->trigger();
        event->accept();
        return;
      }
  }
  // Keys of the number pad carry KeypadModifier; without it they count as plain, so its Enter and
  // arrows work like the others.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = mods == Qt::NoModifier;
  // With or without Ctrl, Home and End go to the first and last row: a list of rows has no
  // first or last cell.
  if ((plain || mods == Qt::ControlModifier) &&
      (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
    // End in an empty list asks for row -1, which GoToRow ignores.
    GoToRow(event->key() == Qt::Key_Home ? 0 : (model() ? model()->rowCount() : 0) - 1);
    event->accept();
    return;
  }
  // The desktop's other key for a context menu, beside the Menu key.
  if (mods == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
    if (onContextMenu) onContextMenu(FocusedRowPoint());
    event->accept();
    return;
  }
  if (plain) {
    const int rows = model() ? model()->rowCount() : 0;
    switch (event->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // A held key gives one onActionDown, then onActionHeld for each repeat; keyReleaseEvent
        // ends it with onActionUp.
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
        // Up wraps from the first row to the last; from other rows the base class moves.
        if (FocusedRow() == 0) {
          GoToRow(rows - 1);
          return;
        }
        break;
      case Qt::Key_Down:
        // An empty list has focused row -1, which equals rows - 1: the test of rows keeps it from
        // counting as the last row.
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
    // Some platforms send a release with each repeat of a held key; those are swallowed, so that
    // onActionUp comes at the real release.
    if (!event->isAutoRepeat() && onActionUp) onActionUp();
    event->accept();
    return;
  }
  QTableView::keyReleaseEvent(event);
}

void MainList::contextMenuEvent(QContextMenuEvent* event) {
  // Otherwise a press still held after this menu request could ask for a second menu.
  holdTimer_.stop();
  // From the keyboard the pointer may be anywhere, so the menu goes to the focused row.
  if (onContextMenu)
    onContextMenu(event->reason() == QContextMenuEvent::Keyboard ? FocusedRowPoint() : event->globalPos());
  event->accept();
}

void MainList::mousePressEvent(QMouseEvent* event) {
  // The base class goes first, so the pressed row is already current when the hold ends in a menu.
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) {
    holdPos_ = event->globalPosition().toPoint();
    holdTimer_.start();
  }
}

void MainList::mouseMoveEvent(QMouseEvent* event) {
  // Small jitters don't end the hold: with a drag distance of 10, 6 pixels across and 5 down make
  // 11 and stop it. holdPos_ stays the pressed point, so slow drifting adds up.
  if (holdTimer_.isActive() &&
      (event->globalPosition().toPoint() - holdPos_).manhattanLength() > QApplication::startDragDistance())
    holdTimer_.stop();
  QTableView::mouseMoveEvent(event);
}

void MainList::mouseReleaseEvent(QMouseEvent* event) {
  holdTimer_.stop();
  QTableView::mouseReleaseEvent(event);
}

void MainList::mouseDoubleClickEvent(QMouseEvent* event) {
  holdTimer_.stop();
  const QModelIndex index = indexAt(event->position().toPoint());
  // Other buttons and the empty space below the rows are left to Qt and never reach onDoubleClick.
  if (event->button() != Qt::LeftButton || !index.isValid()) {
    QTableView::mouseDoubleClickEvent(event);
    return;
  }
  event->accept();
  // Done before the callback, so FocusedRow() already agrees with the row passed to it.
  selectionModel()->setCurrentIndex(model()->index(index.row(), kColSubj),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (onDoubleClick) onDoubleClick(index.row());
}

void MainList::SetHint(const QString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  viewport()->update();
}

// The hint comes after the rows and uses the space they leave. If the last row ends at 220 in a
// viewport 240 high, a margin of 16 leaves no height, and nothing is drawn.
void MainList::paintEvent(QPaintEvent* event) {
  QTableView::paintEvent(event);
  if (hint_.isEmpty() || !model()) return;
  const int rows = model()->rowCount();
  const int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
  const int margin = fontMetrics().height();
  const QRect room = viewport()->rect().adjusted(margin, top + margin, -margin, -margin);
  if (room.height() <= 0 || room.width() <= 0) return;
  // A scroll area's paint event is for its viewport, so the painter must open there and not on the
  // list itself.
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(room, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, hint_);
}

// Joins two sources: the cell's full text if it is cut, and the model's own tip below it. A cell
// needing 180 pixels in a 120 wide column shows its text; at 180 or wider just the model's tip
// remains, which may be empty.
QString MainList::TipAt(const QModelIndex& index) const {
  if (!index.isValid() || !model()) return {};
  QString tip = model()->data(index, Qt::ToolTipRole).toString();
  const QString text = model()->data(index, Qt::DisplayRole).toString();
  if (text.isEmpty()) return tip;
  // Cut exactly when the delegate would need more than the cell: then it elides the text.
  QStyleOptionViewItem option;
  // Fills in the view's font and style, so that the delegate measures the text as it would paint
  // it.
  initViewItemOption(&option);
  option.rect = visualRect(index);
  if (itemDelegateForIndex(index)->sizeHint(option, index).width() <= option.rect.width()) return tip;
  return tip.isEmpty() ? text : text + QLatin1Char('\n') + tip;
}

// Takes over tooltip events alone. The event's position is in viewport coordinates, as indexAt
// expects; off the cells the tip is empty and any shown one is hidden. The cell's rectangle makes
// Qt drop the tip once the pointer leaves that cell.
bool MainList::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString tip = TipAt(index);
  if (tip.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
  return true;
}

}  // namespace brivo
