// SPDX-License-Identifier: MIT
#include "app/dialogs/filter.h"

#include <QComboBox>

#include <optional>
#include <utility>

#include "app/dialogs/dialogframe.h"
#include "app/dialogs/dialogs.h"
#include "app/dialogs/tagboxes.h"
#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/model/session.h"
#include "core/rules/matching.h"

namespace brivo {

namespace {

// Asks for the criteria of a view and returns them as a FilterRequest, or nothing when they ask
// for no view. FilterDialog gives RunProcedure four callbacks: one fills the boxes, two keep
// pickers and number edits in step with their check boxes, and the last reads the controls into a
// FilterCriteria. The callbacks keep no state of their own, so ReadCriteria asks the check boxes
// again which dates and numbers count.
int PickerDay(const DialogFrame& d, int id) { return DayNumberOfKey(PickerDateKey(&d, id)); }

void FilterInit(DialogFrame& d, const Session& s) {
  auto* combo = DialogItemAs<QComboBox>(&d, kFilterText);
  WidenToMargin(combo);
  SetChecked(&d, kFilterSubj, true);
  SetChecked(&d, kFilterIgnore, true);
  AddTagNames(combo, s);
  // UseDate enables a picker once its check box is on.
  EnableItem(&d, kFilterFrom, false);
  EnableItem(&d, kFilterTo, false);
}

// A date box turned on takes the other picker's date when that one is in use too.
void UseDate(DialogFrame& d, int box, int picker, int otherBox, int otherPicker) {
  if (IsChecked(&d, box)) {
    EnableItem(&d, picker, true);
    // The range then starts as a single day, so an old date left in this picker cannot put its end
    // before its start.
    if (IsChecked(&d, otherBox)) SetPickerDate(&d, picker, PickerDateKey(&d, otherPicker));
  } else {
    EnableItem(&d, picker, false);
  }
}

// Returns true iff the criteria ask for a view; false closes the dialog without one.
bool ReadCriteria(const DialogFrame& d, const Session& s, FilterCriteria& c) {
  // kNoDay marks a bound that is not in use; the test for empty criteria below relies on it.
  c.fromDay = IsChecked(&d, kFilterUseFrom) ? PickerDay(d, kFilterFrom) : kNoDay;
  c.toDay = IsChecked(&d, kFilterUseTo) ? PickerDay(d, kFilterTo) : kNoDay;
  // A set of bits: minNumber and maxNumber are filled only along with their bit, so they mean
  // nothing without it.
  c.numberTests = 0;
  if (IsChecked(&d, kFilterNoZero)) c.numberTests |= kNumberNonZero;
  if (IsChecked(&d, kFilterUseMin)) {
    c.numberTests |= kNumberAtLeast;
    c.minNumber = LeadingNumber(ToUtf8(ItemText(&d, kFilterMin)));
  }
  if (IsChecked(&d, kFilterUseMax)) {
    c.numberTests |= kNumberAtMost;
    c.maxNumber = LeadingNumber(ToUtf8(ItemText(&d, kFilterMax)));
  }
  // Numbers typed the wrong way round still make a range: 50 and 10 become 10 and 50.
  if ((c.numberTests & kNumberAtLeast) && (c.numberTests & kNumberAtMost) && c.minNumber > c.maxNumber)
    std::swap(c.minNumber, c.maxNumber);

  const QString text = ItemText(&d, kFilterText);
  const bool subject = IsChecked(&d, kFilterSubj);
  // An empty subject text without a date or number test narrows nothing. The "not" and "ignore"
  // boxes do not count as criteria here.
  if (text.isEmpty() && subject && c.fromDay == kNoDay && c.toDay == kNoDay && c.numberTests == 0)
    return false;

  if (subject) {
    c.tag = kMatchSubject;
  } else if (text.isEmpty()) {
    c.tag = kMatchUntagged;
  } else {
    const auto* combo = DialogItemAs<QComboBox>(&d, kFilterText);
    // With only "Work" in the list, "play" ends here without a view, while "work" passes and goes
    // on to the exact lookup.
    if (FindStringExact(combo, text) < 0) return false;
    // The list ignores letter case, the tag dictionary does not: such a text is a subject test.
    const auto it = s.TagMap.find(StoredName(combo, text));
    c.tag = it != s.TagMap.end() ? it->second : kMatchSubject;
  }
  c.negate = IsChecked(&d, kFilterNot);
  c.ignoreCase = IsChecked(&d, kFilterIgnore);
  c.pattern = ToUtf8(text);
  return true;
}

std::optional<FilterRequest> ReadRequest(const DialogFrame& d, const Session& s) {
  FilterRequest r;
  // A refused read can leave the criteria half filled, so they are dropped.
  if (!ReadCriteria(d, s, r.criteria)) return std::nullopt;
  r.refine = !IsChecked(&d, kFilterOr);
  return r;
}

bool FilterCommand(DialogFrame& d, int id) {
  switch (id) {
    case kFilterUseFrom: UseDate(d, kFilterUseFrom, kFilterFrom, kFilterUseTo, kFilterTo); return true;
    case kFilterUseTo: UseDate(d, kFilterUseTo, kFilterTo, kFilterUseFrom, kFilterFrom); return true;
    case kFilterUseMin: EnableItem(&d, kFilterMin, IsChecked(&d, kFilterUseMin)); return true;
    case kFilterUseMax: EnableItem(&d, kFilterMax, IsChecked(&d, kFilterUseMax)); return true;
    default: return false;
  }
}

// With both dates in use the to-date never lies before the from-date.
void FilterDateChange(DialogFrame& d, int id) {
  // The picker just changed keeps its date and the other follows: moving "from" to the 12th with
  // "to" on the 10th sets "to" to the 12th. Equal days return here, so a further call after the
  // copy changes nothing.
  if (PickerDay(d, kFilterTo) >= PickerDay(d, kFilterFrom)) return;
  if (id == kFilterFrom && IsChecked(&d, kFilterUseTo))
    SetPickerDate(&d, kFilterTo, PickerDateKey(&d, kFilterFrom));
  if (id == kFilterTo && IsChecked(&d, kFilterUseFrom))
    SetPickerDate(&d, kFilterFrom, PickerDateKey(&d, kFilterTo));
}

}  // namespace

std::optional<FilterRequest> FilterDialog(QWidget* owner, const Session& s) {
  return RunProcedure<FilterRequest>(owner, kTemplateFilter, "Filter", s.platform,
                                     {.init = [&s](DialogFrame& d) { FilterInit(d, s); },
                                      .command = FilterCommand,
                                      .dateChange = FilterDateChange,
                                      .answer = [&s](DialogFrame& d) { return ReadRequest(d, s); }});
}

}  // namespace brivo
