/*
 * Orders store.EntryList and derives the day intervals, totals and average shown with it, all on
 * the shared store and settings. A column click runs SortByColumnSettings, SortEntries and
 * SortByColumnToggle in that order: the first picks the key, the second reads the direction from
 * SortState, the third flips it for the next click. View rows are built by one BeginViewRows and
 * then CollectViewRow per row in display order, since each interval is measured from the row
 * before.
 */
#include "model/ordering.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "storage/settings.h"

namespace brivo {
namespace {

constexpr int kDayTime = 1440;  // times at or above this mean no time of day

// Comparing instead of subtracting avoids overflow for values far apart.
int Sign(int a, int b) { return (a > b) - (a < b); }

// Three-way order of (date, time): on one date an entry without a time comes first.
int CompareDateTime(int dateA, int timeA, int dateB, int timeB) {
  if (dateA != dateB) return Sign(dateA, dateB);
  const bool timedA = timeA < kDayTime, timedB = timeB < kDayTime;
  if (timedA && timedB) return Sign(timeA, timeB);
  if (!timedA && !timedB) return 0;
  // Exactly one side has a time here, and the untimed one holds the larger number, so the
  // arguments are swapped. Times 1440 and 600 give Sign(600, 1440) = -1, which puts the untimed
  // entry first.
  return Sign(timeB, timeA);
}

int CompareSubjects(const std::string& a, const std::string& b) {
  // std::string compares as unsigned bytes, the order of strcmp.
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

// Only state 1 means descending; 0 and 2 both sort ascending. The range test also guards the index
// into SortState.
bool Descending() {
  const int c = store.SortColumn;
  return c >= 1 && c <= 4 && store.SortState[c] == 1;
}

// Moves entry order[i] to position i for every i, following the permutation's cycles.
void Permute(std::vector<Entry>& list, std::vector<int>& order) {
  // order must hold each index once and is used up, with -1 marking places already filled. For
  // entries a, b, c and order {2, 0, 1}, a is held, c moves to 0, b to 2, and a lands in 1, giving
  // c, a, b.
  const int n = static_cast<int>(order.size());
  for (int i = 0; i < n; ++i) {
    if (order[i] < 0 || order[i] == i) continue;
    Entry held = std::move(list[i]);
    int j = i;
    for (;;) {
      const int k = order[j];
      order[j] = -1;
      if (k == i) break;
      list[j] = std::move(list[k]);
      j = k;
    }
    list[j] = std::move(held);
  }
}

struct TimedKey {
  int date;
  int time;
  int index;
};

struct NumberKey {
  int number;
  int index;
};

// Descending swaps the comparison rather than reversing the result, so equal keys keep their order
// both ways. Numbers 5, 7, 5 sorted descending give indices 1, 0, 2, where a reversed ascending
// sort would give 1, 2, 0.
template <class Key, class Compare>
std::vector<int> StableOrder(std::vector<Key>& keys, Compare compare, bool descending) {
  if (descending) {
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return compare(a, b) > 0; });
  } else {
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return compare(a, b) < 0; });
  }
  std::vector<int> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].index;
  return order;
}

int CompareEntries(const Entry& a, const Entry& b) {
  switch (store.SortColumn) {
    case 1: return CompareDateTime(a.date, a.time, b.date, b.time);
    case 3: return CompareSubjects(a.subject, b.subject);
    case 4: return Sign(a.number, b.number);
    default: return 0;
  }
}

}  // namespace

bool EntryBefore(const Entry& a, const Entry& b) {
  const int c = CompareEntries(a, b);
  return Descending() ? c > 0 : c < 0;
}

void SortEntries() {
  auto& list = store.EntryList;
  const int n = static_cast<int>(list.size());
  if (n < 2) return;
  const int column = store.SortColumn;
  if (column != 1 && column != 3 && column != 4) return;  // every entry compares equal
  // A stable sort leaves entries that are already in order where they are.
  if (std::is_sorted(list.begin(), list.end(), EntryBefore)) return;

  // Sort small keys, not entries, then move each entry once.
  const bool descending = Descending();
  std::vector<int> order;
  if (column == 1) {
    std::vector<TimedKey> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = {list[i].date, list[i].time, i};
    order = StableOrder(
        keys, [](const TimedKey& a, const TimedKey& b) { return CompareDateTime(a.date, a.time, b.date, b.time); },
        descending);
  } else if (column == 4) {
    std::vector<NumberKey> keys(n);
    for (int i = 0; i < n; ++i) keys[i] = {list[i].number, i};
    order = StableOrder(
        keys, [](const NumberKey& a, const NumberKey& b) { return Sign(a.number, b.number); }, descending);
  } else {
    // Subjects are compared through their indices to avoid copying strings, so the list must stay
    // unmoved until Permute.
    order.resize(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    auto compare = [&list](int a, int b) { return CompareSubjects(list[a].subject, list[b].subject); };
    if (descending) {
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) > 0; });
    } else {
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
    }
  }
  Permute(list, order);
}

void SortByDate() {
  // State 0 forces ascending whatever was clicked before. It is left at 1 afterwards so that the
  // next click on column 1 sorts descending.
  store.SortState[1] = 0;
  store.SortColumn = 1;
  SortEntries();
  store.SortState[1] = 1;
  store.IntervalsShown = 1;
}

void SortByColumnSettings(int column) {
  if (column < 1 || column > 4) return;
  store.SortColumn = column;
  switch (column) {
    case 1:
      // State 2 is the ascending turn of this column, where day differences are shown; they are
      // hidden in the descending turn.
      store.IntervalsShown = store.SortState[1] == 2 ? 1 : 0;
      break;
    case 2:
      // The Ival column always sorts ascending by date, with intervals.
      store.SortState[1] = 0;
      store.SortColumn = 1;
      store.IntervalsShown = 1;
      break;
    default:
      store.IntervalsShown = 0;
      break;
  }
}

void SortByColumnToggle() {
  const int c = store.SortColumn;
  if (c < 1 || c > 4) return;
  // State 0 goes to 1 and is not returned to here; after that the clicks alternate between 1 and
  // 2.
  store.SortState[c] = store.SortState[c] == 1 ? 2 : 1;
}

void SortByColumn(int column) {
  if (column < 1 || column > 4) return;
  SortByColumnSettings(column);
  SortEntries();
  SortByColumnToggle();
}

// Counts days since the previous entry with the same first tag; further tags are ignored. It walks
// the list as it stands, so sort by date first. Days 10, 14 and 21 with one tag give -1, 4 and 7.
void ComputeTagIntervals() {
  constexpr int kUnseen = INT_MIN;
  std::vector<int> lastDay(store.TagNames.size(), kUnseen);
  for (Entry& e : store.EntryList) {
    const int t = e.tags.empty() ? 0 : e.tags.front();
    if (t <= 0) {
      e.tagInterval = -1;
      continue;
    }
    // Growing must come before the reference below is taken, since a resize can move the elements.
    if (static_cast<std::size_t>(t) >= lastDay.size()) lastDay.resize(static_cast<std::size_t>(t) + 1, kUnseen);
    int& last = lastDay[static_cast<std::size_t>(t)];
    e.tagInterval = last == kUnseen ? -1 : e.day - last;
    last = e.day;
  }
}

void BeginViewRows(ViewCollector& c) {
  c.previousDay = 0;
  store.ViewIndex.clear();
  if (c.countTotals) {
    store.ViewCount = 0;
    store.ViewSum = 0;
  }
}

void CollectViewRow(ViewCollector& c, int entryIndex, int firstValue) {
  store.ViewIndex.push_back(entryIndex);
  Entry& e = store.EntryList[static_cast<std::size_t>(entryIndex)];
  // A previousDay of 0 stands for no earlier row, so the first row takes firstValue.
  e.viewInterval = c.previousDay == 0 ? firstValue : e.day - c.previousDay;
  c.previousDay = e.day;
  // With NumCount nonzero, entries whose number is 0 are not counted: 5, 0, 7 gives a count of 2
  // instead of 3, with the sum 12 either way.
  if (c.countTotals && !(settings.NumCount != 0 && e.number == 0)) {
    store.ViewSum += e.number;
    store.ViewCount += 1;
  }
}

// Call this while the row is still in ViewIndex and its entry in EntryList, because both are read
// here.
void RemoveViewRowStats(int row) {
  const int n = static_cast<int>(store.ViewIndex.size());
  if (row < 0 || row >= n) return;
  const Entry& removed = store.EntryList[static_cast<std::size_t>(store.ViewIndex[row])];
  store.ViewSum -= removed.number;
  if (removed.number != 0 || settings.NumCount == 0) store.ViewCount -= 1;
  if (row + 1 >= n) return;
  Entry& next = store.EntryList[static_cast<std::size_t>(store.ViewIndex[row + 1])];
  if (row == 0) {
    next.viewInterval = -1;
  } else {
    // The two gaps join into one: for days 10, 14 and 21, removing the middle row makes the last
    // interval 7 + 4 = 11.
    next.viewInterval += removed.viewInterval;
  }
}

std::string ComputeViewAverage() {
  const auto& rows = store.ViewIndex;
  const int n = static_cast<int>(rows.size());
  const bool filtered = store.ViewMode >= kViewActionTag && store.ViewMode < kViewNext;
  if (n < 2 || store.IntervalsShown != 1 || !filtered) return "Ival";
  const int first = store.EntryList[static_cast<std::size_t>(rows.front())].day;
  const int last = store.EntryList[static_cast<std::size_t>(rows.back())].day;
  // The gaps between rows add up to last minus first, so only the end rows are needed. Days 10, 14
  // and 21 give 11 / 2 = 5, the fraction dropped; the check for n < 2 above also prevents division
  // by zero.
  store.ViewAverage = (last - first) / (n - 1);
  return std::to_string(store.ViewAverage);
}

}  // namespace brivo
