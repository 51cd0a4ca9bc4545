// SPDX-License-Identifier: MIT
#include "app/dialogs/options.h"

#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <optional>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/qt/hooks.h"
#include "app/qt/services.h"
#include "app/strings.h"
#include "core/base/text.h"
#include "core/settings.h"

namespace brivo {

namespace {

// Shows the user options and turns the boxes back into an Options value. OptionsInit fills the
// controls, OptionsCommand keeps the dependent edits enabled or disabled and handles the deletion
// of the settings, and ReadOptions overwrites a copy of the shown options. Fields without a
// control therefore come back unchanged. A negative ActionTag means "no limit" and is shown as a
// checked box beside a disabled edit.
constexpr int kShownActionTag = 3;  // what the ActTag edit shows while "no limit" is on

void SetupSpin(DialogFrame& d, int id, int low, int high, int value) {
  auto* spin = DialogItemAs<QSpinBox>(&d, id);
  // The range goes first because setValue clamps to the range in force: 200 days would become 99
  // under a spin box's default range of 0 to 99.
  spin->setRange(low, high);
  spin->setValue(value);
}

// The spin's position: the number its edit shows, kept inside the range; the last valid
// position when the edit holds no number.
int SpinPosition(const DialogFrame& d, int id) {
  const auto* spin = DialogItemAs<QSpinBox>(&d, id);
  const std::string text = ToUtf8(spin->cleanText());
  if (text.find_first_of("0123456789") == std::string::npos) return spin->value();
  // In the range 5 to 100, a typed 250 gives 100 and a typed 3 gives 5.
  return std::clamp(LeadingNumber(text), spin->minimum(), spin->maximum());
}

void OptionsInit(DialogFrame& d, const Options& s) {
  SetupSpin(d, kOptFontSpin, 5, 100, s.lfHeight);
  SetChecked(&d, kOptClearType, s.ClearType != 0);
  SetChecked(&d, kOptDayCount, s.DayCount != 0);
  SetChecked(&d, kOptAction, s.Action != 0);
  // This box is the reverse of its field: checked means NumCount is 0, and ReadOptions turns it
  // back the same way.
  SetChecked(&d, kOptNum0Count, s.NumCount == 0);
  if (s.ActionTag < 0) {
    SetupSpin(d, kOptActTagSpin, 0, 99, kShownActionTag);
    SetChecked(&d, kOptNoLimit, true);
    EnableItem(&d, kOptActTag, false);
  } else {
    SetupSpin(d, kOptActTagSpin, 0, 99, s.ActionTag);
  }
  SetItemText(&d, kOptWDay, FromUtf8(s.WDay));
  SetChecked(&d, kOptEditMinus, s.EditMinus != 0);
  SetChecked(&d, kOptEditTotal, s.EditNext != 0);
  if (auto* edit = DialogItemAs<QLineEdit>(&d, kOptNextHeader)) edit->setMaxLength(kMaxSettingText);
  SetItemText(&d, kOptNextHeader, FromUtf8(s.NextHeader));
  SetChecked(&d, kOptNotify, s.Notify != 0);
  SetupSpin(d, kOptNotifyWithinSpin, 0, 365, s.NotifyWithin);
  SetChecked(&d, kOptCloseToTray, s.CloseToTray != 0);
  // Sets the starting state; OptionsCommand keeps it in step when the box is clicked.
  EnableItem(&d, kOptNotifyWithin, s.Notify != 0);
}

// The options shown with what the dialog's boxes hold.
Options ReadOptions(const DialogFrame& d, const Options& shown) {
  Options s = shown;
  s.lfHeight = SpinPosition(d, kOptFontSpin);
  s.ClearType = IsChecked(&d, kOptClearType) ? 1 : 0;
  s.DayCount = IsChecked(&d, kOptDayCount) ? 1 : 0;
  s.Action = IsChecked(&d, kOptAction) ? 1 : 0;
  s.NumCount = IsChecked(&d, kOptNum0Count) ? 0 : 1;
  // The spin is not read while "no limit" is checked, so the placeholder number never reaches the
  // options.
  s.ActionTag = IsChecked(&d, kOptNoLimit) ? -1 : SpinPosition(d, kOptActTagSpin);
  // Seven names of equal length, or none; any other text is ignored.
  const std::string days = ToUtf8(ItemText(&d, kOptWDay));
  // Fourteen characters are taken as names of two each, and ten leave WDay as shown. An empty text
  // has a count of 0, passes the test and clears WDay.
  if (CharCount(days) % 7 == 0) s.WDay = days;
  s.EditMinus = IsChecked(&d, kOptEditMinus) ? 1 : 0;
  s.EditNext = IsChecked(&d, kOptEditTotal) ? 1 : 0;
  const std::string header = ToUtf8(ItemText(&d, kOptNextHeader));
  s.NextHeader = std::string(FirstChars(header, kMaxSettingText));
  s.Notify = IsChecked(&d, kOptNotify) ? 1 : 0;
  s.NotifyWithin = SpinPosition(d, kOptNotifyWithinSpin);
  s.CloseToTray = IsChecked(&d, kOptCloseToTray) ? 1 : 0;
  return s;
}

bool OptionsCommand(Services& services, DialogFrame& d, int id) {
  switch (id) {
    case kOptNoLimit: EnableItem(&d, kOptActTag, !IsChecked(&d, kOptNoLimit)); return true;
    case kOptNotify: EnableItem(&d, kOptNotifyWithin, IsChecked(&d, kOptNotify)); return true;
    case kOptDelReg:
      // Any answer but Ok still counts as handled: nothing is deleted and the dialog stays open.
      if (ShowMessage(services, LoadString(kStrDeleteSettings), "Warning", MsgButtons::OkCancel,
                      MsgIcon::Warning, 1) != MsgResult::Ok)
        return true;
      DeleteSettings(services);
      d.EndDialog(id);
      return true;
    default: return false;
  }
}

}  // namespace

// The caller's options are read twice through the reference, to fill the boxes and again as the
// base of the answer, so they must stay alive and unchanged while the dialog runs.
std::optional<Options> OptionDialog(Services& services, QWidget* owner, const Options& shown) {
  return RunProcedure<Options>(
      owner, kTemplateOptions, "Options", &services,
      {.init = [&shown](DialogFrame& d) { OptionsInit(d, shown); },
       .command = [&services](DialogFrame& d, int id) { return OptionsCommand(services, d, id); },
       .answer = [&shown](DialogFrame& d) { return ReadOptions(d, shown); }});
}

}  // namespace brivo
