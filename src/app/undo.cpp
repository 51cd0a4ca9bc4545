// SPDX-License-Identifier: MIT
#include "app/undo.h"

#include <QAction>
#include <QKeySequence>
#include <QUndoCommand>
#include <QUndoStack>
#include <QWidget>

#include <utility>
#include <vector>

#include "core/model/session.h"
#include "core/views.h"

namespace brivo {

// Qt's stack calls undo and redo as it moves; while replaying they do nothing.
class UndoHistory::StepCommand : public QUndoCommand {
 public:
  // The base takes its text from step.what before step_ moves the step away, since a base is built
  // before the members.
  StepCommand(UndoHistory& history, UndoStep step)
      : QUndoCommand(QString::fromStdString(step.what)), history_(history), step_(std::move(step)) {}
  void undo() override { Take(true); }
  void redo() override { Take(false); }
  const UndoStep& step() const { return step_; }
  StepOutcome outcome;

 private:
  // The result stays in outcome, where Step picks it up once Qt's call returns. During a replay
  // outcome is left as it was.
  void Take(bool undo) {
    if (history_.replaying_) return;
    outcome = undo ? UndoChange(history_.session_, step_) : RedoChange(history_.session_, step_);
  }
  UndoHistory& history_;
  UndoStep step_;
};

// Sets replaying_ for as long as it lives. The destructor clears the flag outright, so two must
// not be nested: the end of the inner one would let the outer one's moves change the session.
struct UndoHistory::Replaying {
  explicit Replaying(UndoHistory& history) : history_(history) { history_.replaying_ = true; }
  ~Replaying() { history_.replaying_ = false; }
  UndoHistory& history_;
};

// Qt hands its commands out as const, but Step has to reset and move from outcome. The index must
// lie in [0, count), as the callers use the result unchecked.
UndoHistory::StepCommand* UndoHistory::At(int index) const {
  return const_cast<StepCommand*>(static_cast<const StepCommand*>(stack_->command(index)));
}

// The stack again with steps [from, to) of it, the first `undoable` of them done.
void UndoHistory::Keep(int from, int to, int undoable) {
  // Copied out first, because clear() deletes the commands that hold the steps.
  std::vector<UndoStep> kept;
  for (int i = from; i < to; ++i) kept.push_back(At(i)->step());
  const Replaying quiet(*this);
  stack_->clear();
  // push() calls redo() and leaves the index at the end, and setIndex() calls undo() back down to
  // undoable; quiet keeps both off the session. With five steps, Keep(1, 4, 2) leaves the old
  // steps 1, 2 and 3, the first two done.
  for (UndoStep& step : kept) stack_->push(new StepCommand(*this, std::move(step)));
  stack_->setIndex(undoable);
}

void UndoHistory::UpdateTexts() {
  const QString undo = stack_->undoText(), redo = stack_->redoText();
  undoAction_->setText(undo.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + undo);
  redoAction_->setText(redo.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + redo);
  undoAction_->setEnabled(stack_->canUndo());
  redoAction_->setEnabled(stack_->canRedo());
}

// Moves one step; the stack's index follows only when the file took it.
void UndoHistory::Step(bool undo) {
  if (!(undo ? stack_->canUndo() : stack_->canRedo())) return;
  const int index = stack_->index();
  // The index counts the steps done: at 2, undo takes command 1 and redo takes command 2.
  StepCommand* command = At(undo ? index - 1 : index);
  command->outcome = {};
  undo ? stack_->undo() : stack_->redo();
  // Moved out now, as Keep below deletes the command.
  StepOutcome outcome = std::move(command->outcome);
  // Qt has moved its index whatever the outcome, so a step that was not done gets the old index
  // back.
  if (!outcome.done) {
    const Replaying quiet(*this);
    stack_->setIndex(index);
  }
  // Of five steps with index 3, a lost undo keeps steps 3 and 4 to redo, and a lost redo keeps
  // steps 0 to 2 to undo.
  if (outcome.lost) {
    // This step and those behind it no longer fit the log.
    if (undo)
      Keep(index, stack_->count(), 0);
    else
      Keep(0, index, index);
  }
  shown_(std::move(outcome.view));
}

UndoHistory::UndoHistory(Session& s, QWidget* window, std::function<void(ViewChange)> shown)
    : session_(s), shown_(std::move(shown)), stack_(std::make_unique<QUndoStack>()) {
  stack_->setUndoLimit(0);  // unlimited: a step holds what its change touched, never the log
  undoAction_ = new QAction(QStringLiteral("Undo"), window);
  undoAction_->setObjectName(QStringLiteral("undoAction"));
  // Alt+Backspace: the older desktop key of Undo.
  QList<QKeySequence> undoKeys = QKeySequence::keyBindings(QKeySequence::Undo);
  if (!undoKeys.contains(QKeySequence(Qt::ALT | Qt::Key_Backspace)))
    undoKeys.append(QKeySequence(Qt::ALT | Qt::Key_Backspace));
  undoAction_->setShortcuts(undoKeys);
  redoAction_ = new QAction(QStringLiteral("Redo"), window);
  redoAction_->setObjectName(QStringLiteral("redoAction"));
  redoAction_->setShortcuts(
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* a : {undoAction_, redoAction_}) {
    a->setShortcutContext(Qt::WindowShortcut);
    window->addAction(a);
  }
  QObject::connect(undoAction_, &QAction::triggered, stack_.get(), [this] { UndoLast(); });
  QObject::connect(redoAction_, &QAction::triggered, stack_.get(), [this] { RedoNext(); });
  QObject::connect(stack_.get(), &QUndoStack::indexChanged, stack_.get(), [this] { UpdateTexts(); });
  QObject::connect(stack_.get(), &QUndoStack::cleanChanged, stack_.get(), [this] { UpdateTexts(); });
  UpdateTexts();
}

// The actions go with the history they move; the stack, which clears itself as it goes, says
// nothing on the way.
UndoHistory::~UndoHistory() {
  // reset() empties stack_ before it deletes the stack, so a signal sent while the stack clears
  // itself would lead UpdateTexts through a null pointer.
  QObject::disconnect(stack_.get(), nullptr, nullptr, nullptr);
  stack_.reset();
  delete undoAction_;
  delete redoAction_;
}

void UndoHistory::RecordStep(UndoStep step) {
  const Replaying quiet(*this);  // made already
  // push() also deletes the steps that were undone, so nothing is left to redo after a new change.
  stack_->push(new StepCommand(*this, std::move(step)));
  UpdateTexts();
}

void UndoHistory::UndoLast() { Step(true); }
void UndoHistory::RedoNext() { Step(false); }

void UndoHistory::ClearHistory() {
  const Replaying quiet(*this);
  stack_->clear();
  UpdateTexts();
}

int UndoHistory::RefitHistory() {
  if (stack_->count() == 0) return 0;
  const int index = stack_->index(), count = stack_->count();
  std::vector<UndoStep> done, undone;
  for (int i = 0; i < index; ++i) done.push_back(At(i)->step());
  for (int i = index; i < count; ++i) undone.push_back(At(i)->step());
  const int keepDone = static_cast<int>(StepsThatApply(session_, std::move(done), true));
  const int keepUndone = static_cast<int>(StepsThatApply(session_, std::move(undone), false));
  const int dropped = count - keepDone - keepUndone;
  // The steps kept are those on either side of the index. With six steps, index 4, keepDone 3 and
  // keepUndone 1, two are dropped and Keep(1, 5, 3) runs.
  if (dropped > 0) Keep(index - keepDone, index + keepUndone, keepDone);
  UpdateTexts();
  return dropped;
}

}  // namespace brivo
