// SPDX-License-Identifier: MIT
// The common frame of every dialog: a modal QDialog built from a template that covers its
// owner's window, with the bottom bar "OK" / "Cancel", and the runner of a dialog's
// procedure. The controls are addressed by id through dialogitems.h.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <span>

#include "app/dialogs/dialogitems.h"
#include "app/templates.h"
#include "core/base/platform.h"

class QButtonGroup;
class QStyle;

namespace brivo {

// A dialog built from one template. The procedure is the set of handlers; the frame calls
// them as the platform sends messages: onInit once before the dialog shows, onCommand for
// a control's command (buttons, check boxes, Return = kIdOk, Escape = kIdCancel, the bar's
// kCmdDialogOk / kCmdDialogCancel), onDateChange when the user changes a date picker.
// Ctrl+Return is kIdOk from any control, Return too in a multi-line edit (a field holds no
// line break); the bar's buttons close the tab order.
// A control changed by the procedure itself sends nothing, as on the platform.
class DialogFrame : public QDialog {
 public:
  // The pickers start at today by platform's clock (none: the system's).
  DialogFrame(QWidget* owner, int templateId, const Platform* platform);

  int TemplateId() const { return templateId_; }
  // The area that holds the template's controls (the dialog less its bottom bar).
  QWidget* Client() const { return client_; }

  std::function<void()> onInit;
  std::function<void(int id)> onCommand;
  std::function<void(int id)> onDateChange;

  // Initialises, then opens the dialog modally through the dialog runner. A runner that
  // answers Accepted or Rejected without closing the dialog counts as OK or Cancel.
  // Returns the id of the command that closed the dialog.
  int Run();
  // Closes the dialog; commandId is what Run answers.
  void EndDialog(int commandId);
  // The frame's own OK and Cancel (the keys and the bar's buttons): OK first takes the
  // answer, then either closes the dialog. Any other command is the procedure's: false.
  bool OkOrCancel(int id, const std::function<void()>& takeAnswer);
  // Delivers a command to the procedure, unless the procedure itself is running.
  void Command(int id);
  void DateChange(int id);
  bool Ended() const { return ended_; }
  // A line of text at the start of the bottom bar, for what the user should know before OK.
  void SetNote(const QString& text);

  // accept(), reject() and the window's close arrive here: they are OK and Cancel.
  void done(int r) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The steps of building the dialog from its template.
  struct Units;
  void Build(const DialogTemplate& t);
  Units UseTemplateFont(const DialogTemplate& t);
  void BuildBar();
  void BuildControls(std::span<const ControlTemplate> controls, const Units& units, QStyle* marks);
  QWidget* CreateControl(const ControlTemplate& c, const Units& units, QButtonGroup*& group);
  QWidget* CreateText(const ControlTemplate& c);
  QWidget* CreateButton(const ControlTemplate& c, QButtonGroup*& group);
  QWidget* CreateBox(const ControlTemplate& c, const Units& units);
  QWidget* CreatePicker(const ControlTemplate& c);
  // Grows every control to its text and keeps neighbours apart.
  void FitControls();
  void Dispatch(const std::function<void()>& handler);

  int templateId_;
  const Platform* platform_;
  QWidget* client_ = nullptr;
  QWidget* bar_ = nullptr;
  QList<QWidget*> barButtons_;
  int depth_ = 0;
  bool ended_ = false;
  int closedBy_ = 0;
};

// Gives w (and an edit inside it) an accessible name (none: its own text) and a description
// that is also its tooltip.
void Describe(QWidget* w, const QString& name, const char* tip);

// The local time by platform's clock; none: the system's.
SystemTime DialogLocalTime(const Platform* platform);

// What a dialog that hands back a T does; RunProcedure opens a frame on it. Any handler may
// be empty.
template <class T>
struct DialogProcedure {
  // Once, before the dialog shows.
  std::function<void(DialogFrame& d)> init = nullptr;
  // A command of the dialog's own controls: true when it was handled, false leaves it to the
  // frame's OK and Cancel.
  std::function<bool(DialogFrame& d, int id)> command = nullptr;
  std::function<void(DialogFrame& d, int id)> dateChange = nullptr;
  // What OK hands back, read before the dialog closes; nothing is as Cancel.
  std::function<std::optional<T>(DialogFrame& d)> answer = nullptr;
};

// Opens the dialog of that template and title modally; answers what OK handed back.
template <class T>
std::optional<T> RunProcedure(QWidget* owner, int templateId, const char* title, const Platform* platform,
                              const DialogProcedure<T>& p) {
  DialogFrame d(owner, templateId, platform);
  d.setWindowTitle(QString::fromUtf8(title));
  std::optional<T> chosen;
  if (p.init) d.onInit = [&d, &p] { p.init(d); };
  d.onCommand = [&d, &p, &chosen](int id) {
    if (p.command && p.command(d, id)) return;
    d.OkOrCancel(id, [&] {
      if (p.answer) chosen = p.answer(d);
    });
  };
  if (p.dateChange) d.onDateChange = [&d, &p](int id) { p.dateChange(d, id); };
  d.Run();
  return chosen;
}

}  // namespace brivo
