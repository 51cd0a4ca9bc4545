// SPDX-License-Identifier: MIT
// The main list: a QTableView over ListModel with the handheld list's keys, the action
// (Return) key and the context menu on right-click or press-and-hold.
#pragma once

#include <QPoint>
#include <QString>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace brivo {

class ListModel;

// The room the window gives its list.
struct ListArea {
  int DisplayScale = 1;  // 2 when the screen is wider or taller than 320 pixels
  int ListWidth = 240;   // the client area's width
  int ListHeight = 240;  // the client area's height less the bottom bar
};

class MainList : public QTableView {
  Q_OBJECT
 public:
  explicit MainList(QWidget* parent = nullptr);

  // Called when the action key is pressed, released, and when it auto-repeats (the long press).
  std::function<void()> onActionDown;
  std::function<void()> onActionUp;
  std::function<void()> onActionHeld;
  // Escape pressed on the list.
  std::function<void()> onEscape;
  // A context menu asked for at globalPos (right-click or press-and-hold).
  std::function<void(QPoint globalPos)> onContextMenu;
  // A row double-clicked with the left button; it is the focused row by then.
  std::function<void(int row)> onDoubleClick;

  // A hint drawn in the free part of the list (an empty log's first steps); empty for none.
  void SetHint(const QString& hint);
  QString Hint() const { return hint_; }
  // What the pointer resting on index shows: the whole text of a cell its column cuts, and
  // the model's own tooltip (a Next row's due window). Empty for none.
  QString TipAt(const QModelIndex& index) const;

  // The focused row, or -1.
  int FocusedRow() const;
  // Where a context menu asked for from the keyboard opens: the focused row's middle.
  QPoint FocusedRowPoint() const;

  // Set by the window as it is laid out; dialogs that lie over the list read it.
  ListArea area;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void Page(int key);
  // Selects and focuses row (clamped to the list), scrolled into view.
  void GoToRow(int row);
  QTimer holdTimer_;  // press-and-hold with the pointer
  QPoint holdPos_;
  QString hint_;
};

}  // namespace brivo
