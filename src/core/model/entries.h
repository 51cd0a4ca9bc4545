// SPDX-License-Identifier: MIT
// Adding, editing and duplicating one entry from what the entry editor hands back, and
// what the read-only editor shows of a row that is no entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/calendar.h"

namespace brivo {

struct Change;
struct EntryView;
struct Session;

// One entry as the user left it in the editor, before it is stored.
struct EntryDraft {
  int date = 0;         // DateKey
  int time = kNoTime;   // minutes since midnight, or kNoTime
  std::string subject;  // UTF-8
  std::int64_t number = 0;
  std::vector<std::string> tags;  // names in the editor's order; repeats and empty names allowed
};

// The draft an Edit or Dupli of entry starts from: its fields and its tags' names, leaving
// out indexes without a name.
EntryDraft DraftOf(const Session& s, const EntryView& entry);

// Puts the draft in as a new entry (Add), marked for selection after the refresh, where
// the refresh's date sort puts it (at the end when EntryList is not in date order); returns
// its index. The subject is a FieldText, the number saturates, each tag name the
// dictionary knows is its tag and any other becomes a new tag (as a FieldText), a tag
// named twice is kept at its first place. Saves nothing: the caller refreshes. Each of
// these applies one change record and, when `applied` is given, hands it back there.
int AddEntry(Session& s, const EntryDraft& draft, Change* applied = nullptr);
// AddEntry for Dupli: the record's kind is Duplicate.
int DuplicateEntry(Session& s, const EntryDraft& draft, Change* applied = nullptr);
// Replaces EntryList[index] by the draft, stored as AddEntry stores it (Edit); when
// EntryList is in date order the entry moves to where the refresh's sort puts it. Returns
// false, changing nothing, when there is no such entry.
bool ReplaceEntry(Session& s, int index, const EntryDraft& draft, Change* applied = nullptr);

// What the read-only editor shows of a Next row or of a view's end row.
struct RowSummary {
  int date = 0;  // DateKey
  std::int64_t number = 0;
  std::int64_t subjectValue = 0;  // the number the subject shows
};

// Next row `row`: its day, its numbers' total, and the total (EditNext) or the interval.
// Nothing for the today row or a row past the list.
std::optional<RowSummary> NextRowSummary(const Session& s, int row);
// The end row of a view of selected entries with intervals shown and two rows or more: the
// predicted date (the last row's day plus ViewAverage), the mean number (truncated), and
// ViewSum (EditNext) or ViewAverage. Nothing otherwise.
std::optional<RowSummary> EndRowSummary(const Session& s);

}  // namespace brivo
