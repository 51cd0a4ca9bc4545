// SPDX-License-Identifier: MIT
// The common frame of every dialog: a modal QDialog built from a template that covers its
// owner's window, with the bottom bar "OK" / "Cancel", and the small control operations
// the dialog procedures use, addressed by control id.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/templates.h"
#include "core/base/text.h"
#include "core/model/entries.h"

class QButtonGroup;
class QComboBox;
class QListWidget;
class QStyle;

namespace brivo {

struct Session;

// A dialog built from one template. The procedure is the set of handlers; the frame calls
// them as the platform sends messages: onInit once before the dialog shows, onCommand for
// a control's command (buttons, check boxes, Return = kIdOk, Escape = kIdCancel, the bar's
// kCmdDialogOk / kCmdDialogCancel), onDateChange when the user changes a date picker.
// Ctrl+Return is kIdOk from any control, Return too in a multi-line edit (a field holds no
// line break); the bar's buttons close the tab order.
// A control changed by the procedure itself sends nothing, as on the platform.
class DialogFrame : public QDialog {
 public:
  DialogFrame(QWidget* owner, int templateId);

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
  void Dispatch(const std::function<void()>& handler);

  int templateId_;
  QWidget* client_ = nullptr;
  QWidget* bar_ = nullptr;
  QList<QWidget*> barButtons_;
  int depth_ = 0;
  bool ended_ = false;
  int closedBy_ = 0;
};

// The control with that id in a dialog built from a template (a spin box answers to both
// its own id and its buddy edit's), or nullptr.
QWidget* DialogItem(const QWidget* dialog, int id);

// Gives w (and an edit inside it) an accessible name (none: its own text) and a description
// that is also its tooltip.
void Describe(QWidget* w, const QString& name, const char* tip);
template <class W>
W* DialogItemAs(const QWidget* dialog, int id) {
  return qobject_cast<W*>(DialogItem(dialog, id));
}

// Text of an edit, multi-line edit, combo box (its edit part) or spin box; empty otherwise.
QString ItemText(const QWidget* dialog, int id);
void SetItemText(const QWidget* dialog, int id, const QString& text);
bool IsChecked(const QWidget* dialog, int id);
void SetChecked(const QWidget* dialog, int id, bool checked);
void EnableItem(const QWidget* dialog, int id, bool enabled);

// Adds an item to a combo or list box: at its case-insensitive place (after equal ones) in
// a sorted box, at the end otherwise. Returns its index.
int AddString(QComboBox* box, const QString& text);
int AddString(QListWidget* box, const QString& text);
// Index of the first item equal to text ignoring letter case, or -1.
int FindStringExact(const QComboBox* box, const QString& text);
int FindStringExact(const QListWidget* box, const QString& text);
// The selected row of a single-selection list box, or -1.
int ListSelection(const QListWidget* box);
// Adds a tag name as AddString does and keeps the name's stored bytes with the item, so
// that a name the screen cannot show exactly still finds its tag.
int AddTagName(QComboBox* box, std::string_view name);
int AddTagName(QListWidget* box, std::string_view name);
// Adds every tag name of the log in TagMap order, leaving out the reserved name and empty
// names.
void AddTagNames(QComboBox* box, const Session& s);
void AddTagNames(QListWidget* box, const Session& s);
// The stored form of a text shown by the box: the bytes kept with an item showing exactly
// that text, else FieldText(text).
std::string StoredName(const QComboBox* box, const QString& text);
// The stored form of the list item at row.
std::string StoredName(const QListWidget* box, int row);

// Sets the control's width so that its right margin in the client equals its left one.
void WidenToMargin(QWidget* control);

// The date shown by a date picker as a DateKey.
int PickerDateKey(const QWidget* dialog, int id);
void SetPickerDate(const QWidget* dialog, int id, int dateKey);
// Minutes since midnight shown by a time picker.
int PickerMinutes(const QWidget* dialog, int id);
void SetPickerTime(const QWidget* dialog, int id, int hour, int minute);

std::string ToUtf8(const QString& text);
QString FromUtf8(std::string_view text);
// The text as it may be stored in one field of the log (FieldText of its UTF-8 bytes).
std::string FieldText(const QString& text);

}  // namespace brivo
