// SPDX-License-Identifier: MIT
// The window's undo history: Qt's undo stack over the core's steps of changes of entries.
#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "core/undostep.h"

class QAction;
class QUndoStack;
class QWidget;

namespace brivo {

struct Session;
struct ViewChange;

class UndoHistory {
 public:
  // The history of changes to s, with "Undo" and "Redo" actions and their keys on window (for
  // its menus too). A step taken back or made again shows its change through shown.
  UndoHistory(Session& s, QWidget* window, std::function<void(ViewChange)> shown);
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  QAction* UndoAction() const { return undoAction_; }
  QAction* RedoAction() const { return redoAction_; }

  // A change just made and saved (or kept to save): the next undo takes it back.
  void RecordStep(UndoStep step);
  void UndoLast();
  void RedoNext();
  // Another file: the history of the last one does not apply to it.
  void ClearHistory();
  // After a reload: the steps that no longer find their entries go, with those behind them.
  // The number of steps dropped.
  int RefitHistory();

 private:
  class StepCommand;
  struct Replaying;
  StepCommand* At(int index) const;
  void Keep(int from, int to, int undoable);
  void UpdateTexts();
  void Step(bool undo);

  Session& session_;
  std::function<void(ViewChange)> shown_;
  std::unique_ptr<QUndoStack> stack_;
  QAction* undoAction_ = nullptr;
  QAction* redoAction_ = nullptr;
  bool replaying_ = false;  // the stack moves its index only: the core did the work, or none is to be done
};

}  // namespace brivo
