// SPDX-License-Identifier: MIT
#include "app/undo.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

#include <utility>
#include <vector>

#include "app/commands.h"
#include "app/shell.h"
#include "core/model/session.h"

namespace brivo {

namespace {

QUndoStack* stack = nullptr;
QAction* undoAction = nullptr;
QAction* redoAction = nullptr;
bool replaying = false;  // the stack moves its index only: the core did the work, or none is to be done

// Qt's stack calls undo and redo as it moves; while replaying they do nothing.
class StepCommand : public QUndoCommand {
 public:
  explicit StepCommand(UndoStep step)
      : QUndoCommand(QString::fromStdString(step.what)), step_(std::move(step)) {}
  void undo() override { Take(true); }
  void redo() override { Take(false); }
  const UndoStep& step() const { return step_; }
  StepOutcome outcome;

 private:
  void Take(bool undo) {
    if (replaying) return;
    outcome = undo ? UndoChange(*shell.session, step_) : RedoChange(*shell.session, step_);
  }
  UndoStep step_;
};

struct Replaying {
  Replaying() { replaying = true; }
  ~Replaying() { replaying = false; }
};

StepCommand* At(int index) {
  return const_cast<StepCommand*>(static_cast<const StepCommand*>(stack->command(index)));
}

// The stack again with steps [from, to) of it, the first `undoable` of them done.
void Keep(int from, int to, int undoable) {
  std::vector<UndoStep> kept;
  for (int i = from; i < to; ++i) kept.push_back(At(i)->step());
  const Replaying quiet;
  stack->clear();
  for (UndoStep& step : kept) stack->push(new StepCommand(std::move(step)));
  stack->setIndex(undoable);
}

void UpdateTexts() {
  if (!stack || !undoAction) return;
  const QString undo = stack->undoText(), redo = stack->redoText();
  undoAction->setText(undo.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + undo);
  redoAction->setText(redo.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + redo);
  undoAction->setEnabled(stack->canUndo());
  redoAction->setEnabled(stack->canRedo());
}

// Moves one step; the stack's index follows only when the file took it.
void Step(bool undo) {
  if (!stack || !(undo ? stack->canUndo() : stack->canRedo())) return;
  const int index = stack->index();
  StepCommand* command = At(undo ? index - 1 : index);
  command->outcome = {};
  undo ? stack->undo() : stack->redo();
  StepOutcome outcome = std::move(command->outcome);
  if (!outcome.done) {
    const Replaying quiet;
    stack->setIndex(index);
  }
  if (outcome.lost) {
    // This step and those behind it no longer fit the log.
    if (undo)
      Keep(index, stack->count(), 0);
    else
      Keep(0, index, index);
  }
  ShowEntryChange(std::move(outcome.view));
}

}  // namespace

void CreateUndoActions(QWidget* window) {
  stack = new QUndoStack(window);
  stack->setUndoLimit(0);  // unlimited: a step holds what its change touched, never the log
  undoAction = new QAction(QStringLiteral("Undo"), window);
  undoAction->setObjectName(QStringLiteral("undoAction"));
  // Alt+Backspace: the older desktop key of Undo.
  QList<QKeySequence> undoKeys = QKeySequence::keyBindings(QKeySequence::Undo);
  if (!undoKeys.contains(QKeySequence(Qt::ALT | Qt::Key_Backspace)))
    undoKeys.append(QKeySequence(Qt::ALT | Qt::Key_Backspace));
  undoAction->setShortcuts(undoKeys);
  redoAction = new QAction(QStringLiteral("Redo"), window);
  redoAction->setObjectName(QStringLiteral("redoAction"));
  redoAction->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* a : {undoAction, redoAction}) {
    a->setShortcutContext(Qt::WindowShortcut);
    window->addAction(a);
  }
  QObject::connect(undoAction, &QAction::triggered, window, [] { UndoLast(); });
  QObject::connect(redoAction, &QAction::triggered, window, [] { RedoNext(); });
  QObject::connect(stack, &QUndoStack::indexChanged, window, [] { UpdateTexts(); });
  QObject::connect(stack, &QUndoStack::cleanChanged, window, [] { UpdateTexts(); });
  UpdateTexts();
}

QAction* UndoAction() { return undoAction; }
QAction* RedoAction() { return redoAction; }

void RecordStep(UndoStep step) {
  if (!stack) return;
  const Replaying quiet;  // made already
  stack->push(new StepCommand(std::move(step)));
  UpdateTexts();
}

void UndoLast() { Step(true); }
void RedoNext() { Step(false); }

void ClearHistory() {
  if (!stack) return;
  const Replaying quiet;
  stack->clear();
  UpdateTexts();
}

int RefitHistory() {
  if (!stack || stack->count() == 0) return 0;
  const int index = stack->index(), count = stack->count();
  std::vector<UndoStep> done, undone;
  for (int i = 0; i < index; ++i) done.push_back(At(i)->step());
  for (int i = index; i < count; ++i) undone.push_back(At(i)->step());
  const int keepDone = static_cast<int>(StepsThatApply(*shell.session, std::move(done), true));
  const int keepUndone = static_cast<int>(StepsThatApply(*shell.session, std::move(undone), false));
  const int dropped = count - keepDone - keepUndone;
  if (dropped > 0) Keep(index - keepDone, index + keepUndone, keepDone);
  UpdateTexts();
  return dropped;
}

}  // namespace brivo
