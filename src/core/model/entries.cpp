// SPDX-License-Identifier: MIT
#include "core/model/entries.h"

#include <algorithm>
#include <utility>

#include "core/base/text.h"
#include "core/model/changes.h"
#include "core/model/session.h"

namespace brivo {

namespace {

// The tag a name of the editor's list stands for; 0 for an empty name. New names go into
// newTags, for the change to register.
int TagOfName(const Session& s, std::vector<std::string>& newTags, const std::string& name) {
  // A known name is taken as it is stored, whatever bytes it holds.
  if (const int known = KnownTag(s, newTags, name); known != 0) return known;
  // FieldText comes only after the raw lookup has failed, so a stored name that FieldText would
  // alter is still found as it stands. FindOrAddTag then looks up the adjusted form, which may
  // itself be a name already known.
  return FindOrAddTag(s, newTags, FieldText(name));
}

// The tags of the result may point past s.TagNames into newTags, so the entry is meaningful only
// with that same list, which the callers hand on to the change.
Entry EntryOfDraft(const Session& s, const EntryDraft& draft, std::vector<std::string>& newTags) {
  Entry n;
  n.date = draft.date;
  n.time = draft.time;
  n.day = DayNumberOfKey(draft.date);
  n.subject = FieldText(draft.subject);
  n.number = Saturate(draft.number);
  for (const std::string& name : draft.tags) {
    const int index = TagOfName(s, newTags, name);
    // Entry::tags must be distinct: names that resolve to 3, 5, 3 are stored as 3, 5. The test is
    // on indexes, so two spellings that end up as one tag also count once. Index 0 is an empty
    // name.
    if (index != 0 && std::find(n.tags.begin(), n.tags.end(), index) == n.tags.end()) n.tags.push_back(index);
  }
  n.mark = kMarkSelect;
  return n;
}

int PutDraft(Session& s, const EntryDraft& draft, ChangeKind kind, Change* applied) {
  std::vector<std::string> newTags;
  Entry entry = EntryOfDraft(s, draft, newTags);
  Change change = MakeAddChange(s, std::move(entry), kind, std::move(newTags));
  // A refused change gives -1 and leaves *applied untouched, so a caller never receives a record
  // that was not applied.
  if (!ApplyBeforeRefresh(s, change)) return -1;
  const int index = change.entry.to;
  if (applied) *applied = std::move(change);
  return index;
}

}  // namespace

EntryDraft DraftOf(const Session& s, const EntryView& entry) {
  EntryDraft d;
  d.date = entry.date;
  d.time = entry.time;
  d.subject = std::string(entry.subject);
  d.number = entry.number;
  for (const int index : entry.tags) {
    // The check must precede the lookup, since an index outside TagNames would read past the
    // vector.
    if (index < 0 || index >= static_cast<int>(s.TagNames.size())) continue;
    const std::string& name = s.TagNames[index];
    if (!name.empty()) d.tags.push_back(name);
  }
  return d;
}

int AddEntry(Session& s, const EntryDraft& draft, Change* applied) {
  return PutDraft(s, draft, ChangeKind::Add, applied);
}

int DuplicateEntry(Session& s, const EntryDraft& draft, Change* applied) {
  return PutDraft(s, draft, ChangeKind::Duplicate, applied);
}

bool ReplaceEntry(Session& s, int index, const EntryDraft& draft, Change* applied) {
  if (index < 0 || index >= static_cast<int>(s.EntryList.size())) return false;
  std::vector<std::string> newTags;
  Entry entry = EntryOfDraft(s, draft, newTags);
  // The draft becomes a whole new Entry, so nothing of the old one carries over: its intervals
  // start at 0 and its mark is kMarkSelect.
  std::optional<Change> change = MakeEditChange(s, index, std::move(entry), std::move(newTags));
  if (!change || !ApplyBeforeRefresh(s, *change)) return false;
  if (applied) *applied = std::move(*change);
  return true;
}

std::optional<RowSummary> NextRowSummary(const Session& s, int row) {
  // The bounds are tested first, as the tag of a row past the list must not be read. Tag 0 marks
  // the today row.
  if (row < 0 || row >= static_cast<int>(s.NextList.size()) || s.NextList[row].tag == 0) return std::nullopt;
  const NextRow& r = s.NextList[row];
  return RowSummary{DateKeyOfDayNumber(r.day), r.numberSum, s.options.EditNext ? r.numberSum : r.interval};
}

std::optional<RowSummary> EndRowSummary(const Session& s) {
  const int n = static_cast<int>(s.ViewIndex.size());
  if (s.ViewMode == ViewKind::All || IsNextView(s.ViewMode) || s.IntervalsShown == 0 || n < 2)
    return std::nullopt;
  const int last = s.EntryList[s.ViewIndex[n - 1]].day;
  // With a last row on day 1000, ViewAverage 7, ViewSum 7 and ViewCount 2, the date is that of day
  // 1007 and the mean is 3. A ViewCount of 0 gives 0 instead of a division by zero.
  return RowSummary{DateKeyOfDayNumber(last + s.ViewAverage), s.ViewCount != 0 ? s.ViewSum / s.ViewCount : 0,
                    s.options.EditNext ? s.ViewSum : s.ViewAverage};
}

}  // namespace brivo
