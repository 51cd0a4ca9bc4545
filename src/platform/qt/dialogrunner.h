// Every modal dialog opens through this hook: the program runs exec(); a test installs a
// runner that fills the dialog's controls and accepts or rejects it, and nothing waits.
#pragma once

#include <functional>

class QDialog;

namespace brivo {

// Answers QDialog::Accepted or QDialog::Rejected.
using DialogRunner = std::function<int(QDialog& dialog, int templateId)>;

// The installed runner; empty means exec().
DialogRunner& dialogRunner();
int RunDialog(QDialog& dialog, int templateId);

}  // namespace brivo
