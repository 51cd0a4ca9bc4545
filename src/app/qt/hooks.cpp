// SPDX-License-Identifier: MIT
#include "app/qt/hooks.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

#include "app/qt/registry.h"

namespace brivo {

// Connects the core's messages, clock and clipboard to Qt. A core Result becomes a list of
// MessageRequests, which ShowMessage hands one by one to the hook in services; the hook installed
// here runs a modal QMessageBox and reduces the click to Ok or Cancel. InstallQtHooks has to fill
// services first: until a message hook is there, ShowMessage answers Ok and shows nothing.
void SetUpMessageBox(QMessageBox& box, const MessageRequest& request) {
  box.setWindowTitle(QString::fromStdString(request.caption));
  box.setText(QString::fromStdString(request.text));
  switch (request.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
  }
  const bool yesNo = request.buttons == MsgButtons::YesNo;
  QPushButton* ok = box.addButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
  QPushButton* cancel = nullptr;
  if (request.buttons != MsgButtons::Ok) {
    cancel = box.addButton(yesNo ? QMessageBox::No : QMessageBox::Cancel);
    box.setEscapeButton(cancel);
  } else {
    // With a single button, Escape or closing the window counts as pressing it, so such a box
    // answers Ok however it is left.
    box.setEscapeButton(ok);
  }
  // Counted from 0, so 1 means the second button. In a box with OK alone cancel is null and the
  // default stays on ok.
  box.setDefaultButton(request.defaultButton == 1 && cancel ? cancel : ok);
}

MsgResult QtMessageBox(const MessageRequest& request, QWidget* owner) {
  QMessageBox box(owner);
  SetUpMessageBox(box, request);
  box.exec();
  const QAbstractButton* clicked = box.clickedButton();
  // Yes counts as Ok. button() gives null for a button the box lacks, so clicked is tested first:
  // a null click would otherwise equal that null and read as Ok.
  return clicked && (clicked == box.button(QMessageBox::Ok) || clicked == box.button(QMessageBox::Yes))
             ? MsgResult::Ok
             : MsgResult::Cancel;
}

MsgResult ShowMessage(const Services& services, const std::string& text, const std::string& caption,
                      MsgButtons buttons, MsgIcon icon, int defaultButton) {
  return ShowMessage(services, MessageRequest{text, caption, buttons, icon, defaultButton});
}

MsgResult ShowMessage(const Services& services, const MessageRequest& request) {
  if (!services.messageBox) return MsgResult::Ok;
  return services.messageBox(request);
}

MessageRequest BoxOf(const Message& message) {
  MessageRequest box{message.text, message.caption};
  switch (message.kind) {
    case MessageKind::Error: break;
    case MessageKind::Warning: box.icon = MsgIcon::Warning; break;
    case MessageKind::Offer:
      box.buttons = MsgButtons::OkCancel;
      box.icon = MsgIcon::Warning;
      break;
  }
  return box;
}

std::vector<MessageRequest> MessageBoxes(const Result& r) {
  std::vector<MessageRequest> boxes;
  for (const Message& m : Messages(r)) boxes.push_back(BoxOf(m));
  return boxes;
}

void ShowResult(const Services& services, const Result& result) {
  for (const MessageRequest& box : MessageBoxes(result)) ShowMessage(services, box);
}

SystemTime QtLocalTime() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate d = now.date();
  const QTime t = now.time();
  SystemTime st;
  st.year = static_cast<std::uint16_t>(d.year());
  st.month = static_cast<std::uint16_t>(d.month());
  // Sunday's 7 becomes 0, while Monday to Saturday keep 1 to 6, as SYSTEMTIME counts them.
  st.dayOfWeek = static_cast<std::uint16_t>(d.dayOfWeek() % 7);  // Qt: Monday 1 .. Sunday 7
  st.day = static_cast<std::uint16_t>(d.day());
  st.hour = static_cast<std::uint16_t>(t.hour());
  st.minute = static_cast<std::uint16_t>(t.minute());
  st.second = static_cast<std::uint16_t>(t.second());
  st.milliseconds = static_cast<std::uint16_t>(t.msec());
  return st;
}

void InstallQtHooks(Services& services) {
  services.messageBox = [](const MessageRequest& r) {
    // An open modal dialog comes before the active window, so a message raised from it lies over
    // it. With neither, owner is null and the box has no parent.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    return QtMessageBox(r, owner);
  };
  services.localTime = QtLocalTime;
  services.clipboardText = []() -> std::optional<std::string> {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Content without a text form gives nullopt, which a caller can tell from an empty string.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text().toStdString();
  };
  services.programFolder = [] { return QCoreApplication::applicationDirPath().toStdString(); };
  InstallRegistryHooks(services);
}

}  // namespace brivo
