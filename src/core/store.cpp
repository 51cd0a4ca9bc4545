/*
 * Keeps the global store and the operations on it. Tag names get their indexes here, a name's
 * index being its place in TagNames. Rows follow ViewMode: the whole EntryList, the entries listed
 * in ViewIndex, or NextList, whose rows stand for no entry.
 */
#include "core/store.h"

#include "core/calendar.h"

namespace brivo {

Store::Store() {
  TagNames.emplace_back(kNoTagName);
  TagMap.emplace(std::string(kNoTagName), 0);
}

Store store;

void AppendEntry(const Entry& entry) { store.EntryList.push_back(entry); }
void AppendEntry(Entry&& entry) { store.EntryList.push_back(std::move(entry)); }

void EraseEntry(int index) {
  if (index < 0 || index >= static_cast<int>(store.EntryList.size())) return;
  // Later entries move down by one, so indexes kept in ViewIndex no longer match them until it is
  // rebuilt.
  store.EntryList.erase(store.EntryList.begin() + index);
}

void ClearStore() {
  store.EntryList.clear();
  store.TagMap.clear();
  store.TagNames.clear();
  store.TagMap.emplace(std::string(kNoTagName), 0);
  store.TagNames.emplace_back(kNoTagName);
}

int FindOrAddTag(std::string_view name) {
  if (name.empty()) return 0;
  // A name mapped to 0 counts as not found and gets an index of its own. After ClearStore the
  // first name added gets 1.
  if (auto it = store.TagMap.find(name); it != store.TagMap.end() && it->second != 0) return it->second;
  const int index = static_cast<int>(store.TagNames.size());
  store.TagMap.insert_or_assign(std::string(name), index);
  store.TagNames.emplace_back(name);
  return index;
}

int ViewRowCount() {
  return static_cast<int>(store.ViewMode == kViewAll ? store.EntryList.size() : store.ViewIndex.size());
}

int RowCount() {
  if (store.ViewMode >= kViewNext) return static_cast<int>(store.NextList.size());
  // The extra row is the end row, for which EntryOfRow gives -1.
  return ViewRowCount() + 1;
}

int EntryOfRow(int row) {
  if (row < 0 || store.ViewMode >= kViewNext) return -1;
  if (store.ViewMode == kViewAll) return row < static_cast<int>(store.EntryList.size()) ? row : -1;
  return row < static_cast<int>(store.ViewIndex.size()) ? store.ViewIndex[row] : -1;
}

bool IsEndRow(int row) { return store.ViewMode < kViewNext && row == ViewRowCount(); }

void RefreshToday() {
  store.Now = LocalTime();
  store.Today = DayNumberOfKey(MakeDateKey(store.Now.year, store.Now.month, store.Now.day));
}

}  // namespace brivo
