// SPDX-License-Identifier: MIT
#include "core/model/session.h"

#include "core/base/calendar.h"

namespace brivo {

// The tag tables and row arithmetic of a session: TagNames[i] is the name whose TagMap value is i,
// with slot 0 taken first so that real tags start at 1.
Session::Session() {
  TagNames.emplace_back(kNoTagName);
  TagMap.emplace(std::string(kNoTagName), 0);
}

void Session::EraseEntry(int index) {
  if (index < 0 || index >= static_cast<int>(EntryList.size())) return;
  EntryList.erase(EntryList.begin() + index);
}

void Session::ClearLog() {
  // ViewIndex and NextList keep their old rows here, so they must be rebuilt before rows are read
  // again.
  EntryList.clear();
  TagMap.clear();
  TagNames.clear();
  TagMap.emplace(std::string(kNoTagName), 0);
  TagNames.emplace_back(kNoTagName);
}

int Session::FindOrAddTag(std::string_view name) {
  if (name.empty()) return 0;
  if (auto it = TagMap.find(name); it != TagMap.end() && it->second != 0) return it->second;
  const int index = static_cast<int>(TagNames.size());
  // Overwrites, since a name found with value 0 also gets here and a plain insert would leave the
  // 0.
  TagMap.insert_or_assign(std::string(name), index);
  TagNames.emplace_back(name);
  return index;
}

int Session::ViewRowCount() const {
  return static_cast<int>(ViewMode == ViewKind::All ? EntryList.size() : ViewIndex.size());
}

int Session::RowCount() const {
  if (IsNextView(ViewMode)) return static_cast<int>(NextList.size());
  // With 3 entries shown this gives 4: rows 0 to 2, then end row 3, where EntryOfRow gives -1.
  return ViewRowCount() + 1;
}

int Session::EntryOfRow(int row) const {
  if (row < 0 || IsNextView(ViewMode)) return -1;
  if (ViewMode == ViewKind::All) return row < static_cast<int>(EntryList.size()) ? row : -1;
  return row < static_cast<int>(ViewIndex.size()) ? ViewIndex[row] : -1;
}

bool Session::IsEndRow(int row) const { return !IsNextView(ViewMode) && row == ViewRowCount(); }

void Session::RefreshToday() {
  Now = platform ? LocalTime(*platform) : SystemLocalTime();
  // Derived from Now, not a second clock reading, so both agree at midnight.
  Today = DayNumberOfKey(MakeDateKey(Now.year, Now.month, Now.day));
}

}  // namespace brivo
