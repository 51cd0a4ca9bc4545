// Placeholders until the dialogs exist: each closes as if cancelled.
#include "dialogs/dialogs.h"

namespace brivo {

bool EntryDialog(QWidget*) { return false; }
bool FilterDialog(QWidget*) { return false; }
bool OptionDialog(QWidget*) { return false; }
bool TagInsDialog(QWidget*) { return false; }
bool TagListDialog(QWidget*, int) { return false; }

}  // namespace brivo
