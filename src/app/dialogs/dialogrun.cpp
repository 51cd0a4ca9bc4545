// SPDX-License-Identifier: MIT
// Running a dialog built from a template: its procedure's handlers, OK and Cancel, the keys.
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/dialogs/dialogframe.h"
#include "app/qt/dialogrunner.h"
#include "app/templates.h"

namespace brivo {

void DialogFrame::Dispatch(const std::function<void()>& handler) {
  if (!handler) return;
  ++depth_;
  handler();
  --depth_;
}

int DialogFrame::Run() {
  Dispatch(onInit);
  FitControls();  // for the texts the procedure put in
  // The platform gives the focus to the first control that takes it.
  for (QWidget* w : client_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
      w->setFocus();
      break;
    }
  }
  if (ended_) return closedBy_;
  const int answer = RunDialog(*this, templateId_);
  if (!ended_) Command(answer == QDialog::Accepted ? kIdOk : kIdCancel);
  if (!ended_) EndDialog(kIdCancel);
  return closedBy_;
}

void DialogFrame::EndDialog(int commandId) {
  if (ended_) return;
  ended_ = true;
  closedBy_ = commandId;
  const bool ok = commandId == kIdOk || commandId == kCmdDialogOk;
  QDialog::done(ok ? QDialog::Accepted : QDialog::Rejected);
}

bool DialogFrame::OkOrCancel(int id, const std::function<void()>& takeAnswer) {
  switch (id) {
    case kIdOk:
    case kCmdDialogOk:
      takeAnswer();
      EndDialog(id);
      return true;
    case kIdCancel:
    case kCmdDialogCancel: EndDialog(id); return true;
    default: return false;
  }
}

void DialogFrame::Command(int id) {
  if (depth_ > 0 || ended_ || !onCommand) return;
  Dispatch([&] { onCommand(id); });
}

void DialogFrame::DateChange(int id) {
  if (depth_ > 0 || ended_ || !onDateChange) return;
  Dispatch([&] { onDateChange(id); });
}

void DialogFrame::done(int r) {
  if (ended_) {
    QDialog::done(r);
    return;
  }
  Command(r == QDialog::Accepted ? kIdOk : kIdCancel);
}

// A field of the log holds no line break: Return in a multi-line edit is OK, not a new line.
bool DialogFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && qobject_cast<QPlainTextEdit*>(watched)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Command(kIdOk);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && isAncestorOf(button)) {
      button->click();
    } else {
      Command(kIdOk);
    }
    return;
  }
  // The shortcut's work when it could not see the key (the dialog not the active window).
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    Command(kIdOk);
    return;
  }
  if (key == Qt::Key_Escape && plain) {
    Command(kIdCancel);
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace brivo
