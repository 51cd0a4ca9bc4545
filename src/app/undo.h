// SPDX-License-Identifier: MIT
// The window's undo history: Qt's undo stack over the core's steps of changes of entries.
#pragma once

#include <QString>

#include "core/undostep.h"

class QAction;
class QWidget;

namespace brivo {

// The "Undo" and "Redo" actions, with their keys, on window (and in its menus).
void CreateUndoActions(QWidget* window);
QAction* UndoAction();
QAction* RedoAction();

// A change just made and saved (or kept to save): the next undo takes it back.
void RecordStep(UndoStep step);
void UndoLast();
void RedoNext();
// Another file: the history of the last one does not apply to it.
void ClearHistory();
// After a reload: the steps that no longer find their entries go, with those behind them.
// The number of steps dropped.
int RefitHistory();

}  // namespace brivo
