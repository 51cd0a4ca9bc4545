// The Qt implementations of the platform hooks that the main program installs at start.
#pragma once

#include "core/services.h"

class QMessageBox;
class QWidget;

namespace brivo {

// Gives box the request's caption, text, icon, buttons (Ok, or Ok and Cancel, Escape being
// the last) and default button.
void SetUpMessageBox(QMessageBox& box, const MessageRequest& request);

// A modal QMessageBox over owner with the request's caption, text, buttons, icon and
// default button; answers the button pressed (Cancel when closed otherwise).
MsgResult QtMessageBox(const MessageRequest& request, QWidget* owner);

// The local clock as the platform's SYSTEMTIME.
SystemTime QtLocalTime();

// Installs the message box (owned by the active window), clock, clipboard, program folder
// and registry hooks. The file dialog hooks are installed separately.
void InstallQtHooks();

}  // namespace brivo
