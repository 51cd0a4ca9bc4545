// SPDX-License-Identifier: MIT
// Every modal dialog opens through this hook: the program runs exec(); a test installs a
// runner that fills the dialog's controls and accepts or rejects it, and nothing waits.
#pragma once

#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

namespace brivo {

// Answers QDialog::Accepted or QDialog::Rejected.
using DialogRunner = std::function<int(QDialog& dialog, int templateId)>;

// The installed runner; empty means exec().
DialogRunner& dialogRunner();
int RunDialog(QDialog& dialog, int templateId);

// Pop-up menus open the same way: the program runs exec() at the point; a test's runner
// triggers the action it picks, as exec() does, and returns it (nullptr: dismissed).
using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
MenuRunner& menuRunner();
// Answers the chosen action, nullptr when none.
QAction* RunMenu(QMenu& menu, const QPoint& globalPos);

}  // namespace brivo
