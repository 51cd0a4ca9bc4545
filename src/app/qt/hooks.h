// SPDX-License-Identifier: MIT
// The Qt implementations of the platform hooks that the main program installs at start.
#pragma once

#include <string>
#include <vector>

#include "app/qt/services.h"
#include "core/base/result.h"

class QMessageBox;
class QWidget;

namespace brivo {

// Gives box the request's caption, text, icon, buttons (Ok, or Ok and Cancel, Escape being
// the last) and default button.
void SetUpMessageBox(QMessageBox& box, const MessageRequest& request);

// A modal QMessageBox over owner with the request's caption, text, buttons, icon and
// default button; answers the button pressed (Cancel when closed otherwise).
MsgResult QtMessageBox(const MessageRequest& request, QWidget* owner);

// Shows a message box through services.messageBox; without one installed it answers Ok.
MsgResult ShowMessage(const Services& services, const std::string& text, const std::string& caption,
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None,
                      int defaultButton = 0);
MsgResult ShowMessage(const Services& services, const MessageRequest& request);

// The box the window shows a core message in: an error with OK alone and no icon, a
// warning with its icon, an offer with OK (the default) and Cancel.
MessageRequest BoxOf(const Message& message);
// The boxes of r's messages, in order (core Messages).
std::vector<MessageRequest> MessageBoxes(const Result& r);

// Shows the message boxes of a failed core step, in order; nothing for success.
void ShowResult(const Services& services, const Result& result);

// The local clock as the platform's SYSTEMTIME.
SystemTime QtLocalTime();

// Installs the message box (owned by the active window), clock, clipboard, program folder
// and registry hooks. The file dialog hooks are installed separately.
void InstallQtHooks(Services& services);

}  // namespace brivo
