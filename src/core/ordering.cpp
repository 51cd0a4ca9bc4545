#include "core/ordering.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/calendar.h"
#include "core/options.h"

namespace brivo {
namespace {

int Sign(int a, int b) { return (a > b) - (a < b); }

// Three-way order of (date, time): on one date an entry without a time comes first.
int CompareDateTime(int dateA, int timeA, int dateB, int timeB) {
  if (dateA != dateB) return Sign(dateA, dateB);
  const bool timedA = timeA < kMinutesPerDay, timedB = timeB < kMinutesPerDay;
  if (timedA && timedB) return Sign(timeA, timeB);
  if (!timedA && !timedB) return 0;
  return Sign(timeB, timeA);
}

int CompareSubjects(const std::string& a, const std::string& b) {
  // std::string compares as unsigned bytes, the order of strcmp.
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

bool Descending(const Session& s) {
  const int c = s.SortColumn;
  return c >= 1 && c <= 4 && s.SortState[c] == 1;
}

// Hints that the entry at p is read soon: the moves below visit entries in a random order.
inline void Prefetch(const Entry* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
  __builtin_prefetch(reinterpret_cast<const char*>(p) + 64);
#else
  (void)p;
#endif
}

// Moves the entry at order[i] to position i for every i, in place along the permutation's
// cycles: each entry moves once, and no second array of entries is needed. Collecting a
// cycle before moving lets the moves prefetch the entries ahead.
void Permute(std::vector<Entry>& list, std::vector<int>& order) {
  constexpr std::size_t kAhead = 12;
  const int n = static_cast<int>(order.size());
  std::vector<int> cycle;
  for (int i = 0; i < n; ++i) {
    if (order[i] < 0 || order[i] == i) continue;
    cycle.clear();
    int j = i;
    do {
      cycle.push_back(j);
      j = std::exchange(order[j], -1);
    } while (j != i);
    const std::size_t m = cycle.size();
    Entry held = std::move(list[i]);
    for (std::size_t q = 0; q + 1 < m; ++q) {
      if (q + kAhead < m) Prefetch(&list[static_cast<std::size_t>(cycle[q + kAhead])]);
      list[static_cast<std::size_t>(cycle[q])] = std::move(list[static_cast<std::size_t>(cycle[q + 1])]);
    }
    list[static_cast<std::size_t>(cycle[m - 1])] = std::move(held);
  }
}

template <class Key>
struct RadixItem {
  Key key;
  int index;
};

// The indexes 0..n-1 in ascending order of keys[i]; equal keys keep index order (an LSD
// radix sort, stable by construction). Empties keys as soon as they are copied, so that
// the sort of a large log never holds the keys and both arrays of items at once.
template <class Key>
std::vector<int> StableRadixOrder(std::vector<std::uint64_t>& keys, std::uint64_t maxKey) {
  constexpr int kBits = 11;
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  constexpr int kDigits = (static_cast<int>(sizeof(Key)) * 8 + kBits - 1) / kBits;
  const std::size_t n = keys.size();
  std::vector<RadixItem<Key>> from(n);
  // One pass counts every digit.
  std::vector<std::size_t> counts(kBuckets * kDigits);
  for (std::size_t i = 0; i < n; ++i) {
    const Key k = static_cast<Key>(keys[i]);
    from[i] = {k, static_cast<int>(i)};
    for (int d = 0; d < kDigits; ++d) ++counts[d * kBuckets + ((k >> (d * kBits)) & (kBuckets - 1))];
  }
  std::vector<std::uint64_t>().swap(keys);
  std::vector<RadixItem<Key>> to(n);
  for (int d = 0; d < kDigits && (maxKey >> (d * kBits)) != 0; ++d) {
    std::size_t* start = &counts[d * kBuckets];
    if (std::find(start, start + kBuckets, n) != start + kBuckets) continue;  // one digit value only
    std::size_t sum = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) sum += std::exchange(start[b], sum);
    const int shift = d * kBits;
    for (const RadixItem<Key>& item : from) to[start[(item.key >> shift) & (kBuckets - 1)]++] = item;
    from.swap(to);
  }
  std::vector<RadixItem<Key>>().swap(to);
  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = from[i].index;
  return order;
}

std::vector<int> StableRadixOrder(std::vector<std::uint64_t>& keys) {
  const std::uint64_t maxKey = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
  if (maxKey <= UINT32_MAX) return StableRadixOrder<std::uint32_t>(keys, maxKey);
  return StableRadixOrder<std::uint64_t>(keys, maxKey);
}

// Keys for StableRadixOrder whose ascending order is the entry order for `column`, or none
// when the entries hold values the keys cannot express (a negative time of day).
bool RadixKeys(const std::vector<Entry>& list, int column, bool descending,
               std::vector<std::uint64_t>& keys) {
  const std::size_t n = list.size();
  keys.resize(n);
  constexpr std::int64_t kBias = std::int64_t{1} << 31;  // makes every int non-negative
  std::uint64_t minKey = UINT64_MAX;
  if (column == 1) {
    // On one date: no time first, then 00:00 .. 23:59.
    for (std::size_t i = 0; i < n; ++i) {
      const Entry& e = list[i];
      if (e.time < 0) return false;
      const std::uint64_t slot = e.time < kMinutesPerDay ? static_cast<std::uint64_t>(e.time) + 1 : 0;
      keys[i] = static_cast<std::uint64_t>(e.date + kBias) * (kMinutesPerDay + 1) + slot;
      minKey = std::min(minKey, keys[i] - slot);
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      keys[i] = static_cast<std::uint64_t>(list[i].number + kBias);
      minKey = std::min(minKey, keys[i]);
    }
  }
  // Small keys need fewer passes.
  std::uint64_t maxKey = 0;
  for (std::uint64_t& k : keys) maxKey = std::max(maxKey, k -= minKey);
  if (descending) {
    for (std::uint64_t& k : keys) k = maxKey - k;
  }
  return true;
}

// A subject's first eight bytes, big-endian, so that integer order is byte order.
std::uint64_t SubjectPrefix(const std::string& s) {
  std::uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return p;
}

struct SubjectKey {
  std::uint64_t prefix;
  std::string_view text;  // the entry's subject, so that comparing needs no entry
  int index;
};

std::vector<int> SubjectOrder(const std::vector<Entry>& list, bool descending) {
  const std::size_t n = list.size();
  std::vector<SubjectKey> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    keys[i] = {SubjectPrefix(list[i].subject), list[i].subject, static_cast<int>(i)};
  }
  // Different prefixes decide alone; equal ones need the whole subjects.
  auto compare = [](const SubjectKey& a, const SubjectKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    const int c = a.text.compare(b.text);
    return (c > 0) - (c < 0);
  };
  if (descending) {
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const SubjectKey& a, const SubjectKey& b) { return compare(a, b) > 0; });
  } else {
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const SubjectKey& a, const SubjectKey& b) { return compare(a, b) < 0; });
  }
  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = keys[i].index;
  return order;
}

int CompareBy(int column, const Entry& a, const Entry& b) {
  switch (column) {
    case 1: return CompareDateTime(a.date, a.time, b.date, b.time);
    case 3: return CompareSubjects(a.subject, b.subject);
    case 4: return Sign(a.number, b.number);
    default: return 0;
  }
}

}  // namespace

bool EntryBefore(const Session& s, const Entry& a, const Entry& b) {
  const int c = CompareBy(s.SortColumn, a, b);
  return Descending(s) ? c > 0 : c < 0;
}

void SortEntries(Session& s) {
  auto& list = s.EntryList;
  const int n = static_cast<int>(list.size());
  if (n < 2) return;
  const int column = s.SortColumn;
  if (column != 1 && column != 3 && column != 4) return;  // every entry compares equal
  // A stable sort leaves entries that are already in order where they are.
  const bool descending = Descending(s);
  auto before = [column, descending](const Entry& a, const Entry& b) {
    const int c = CompareBy(column, a, b);
    return descending ? c > 0 : c < 0;
  };
  if (std::is_sorted(list.begin(), list.end(), before)) return;

  // Sort small keys, not entries, then move each entry once.
  std::vector<int> order;
  std::vector<std::uint64_t> keys;
  if (column == 3) {
    order = SubjectOrder(list, descending);
  } else if (RadixKeys(list, column, descending, keys)) {
    order = StableRadixOrder(keys);
  } else {
    order.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return EntryBefore(s, list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
    });
  }
  Permute(list, order);
}

void SortByDate(Session& s) {
  s.SortState[1] = 0;
  s.SortColumn = 1;
  SortEntries(s);
  SetSortedByDate(s);
}

bool DateBefore(const Entry& a, const Entry& b) { return CompareBy(1, a, b) < 0; }

void SetSortedByDate(Session& s) {
  s.SortColumn = 1;
  s.SortState[1] = 1;
  s.IntervalsShown = 1;
}

void SortByColumnSettings(Session& s, int column) {
  if (column < 1 || column > 4) return;
  s.SortColumn = column;
  switch (column) {
    case 1: s.IntervalsShown = s.SortState[1] == 2 ? 1 : 0; break;
    case 2:
      // The Ival column always sorts ascending by date, with intervals.
      s.SortState[1] = 0;
      s.SortColumn = 1;
      s.IntervalsShown = 1;
      break;
    default: s.IntervalsShown = 0; break;
  }
}

void SortByColumnToggle(Session& s) {
  const int c = s.SortColumn;
  if (c < 1 || c > 4) return;
  s.SortState[c] = s.SortState[c] == 1 ? 2 : 1;
}

void SortByColumn(Session& s, int column) {
  if (column < 1 || column > 4) return;
  SortByColumnSettings(s, column);
  SortEntries(s);
  SortByColumnToggle(s);
}

void ComputeTagIntervals(Session& s) {
  constexpr int kUnseen = INT_MIN;
  std::vector<int> lastDay(s.TagNames.size(), kUnseen);
  auto& list = s.EntryList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    Entry& e = list[i];
    const int t = e.tags.empty() ? 0 : e.tags.front();
    if (t <= 0) {
      e.tagInterval = -1;
      continue;
    }
    if (static_cast<std::size_t>(t) >= lastDay.size())
      lastDay.resize(static_cast<std::size_t>(t) + 1, kUnseen);
    int& last = lastDay[static_cast<std::size_t>(t)];
    e.tagInterval = last == kUnseen ? -1 : e.day - last;
    last = e.day;
  }
}

void BeginViewRows(Session& s, ViewCollector& c) {
  c.previousDay = 0;
  s.ViewIndex.clear();
  if (c.countTotals) {
    s.ViewCount = 0;
    s.ViewSum = 0;
  }
}

void CollectViewRow(Session& s, ViewCollector& c, int entryIndex, int firstValue) {
  s.ViewIndex.push_back(entryIndex);
  Entry& e = s.EntryList[static_cast<std::size_t>(entryIndex)];
  e.viewInterval = c.previousDay == 0 ? firstValue : e.day - c.previousDay;
  c.previousDay = e.day;
  if (c.countTotals && !(s.options.NumCount != 0 && e.number == 0)) {
    s.ViewSum += e.number;
    s.ViewCount += 1;
  }
}

void RemoveViewRowStats(Session& s, int row) {
  const int n = static_cast<int>(s.ViewIndex.size());
  if (row < 0 || row >= n) return;
  const Entry& removed = s.EntryList[static_cast<std::size_t>(s.ViewIndex[row])];
  s.ViewSum -= removed.number;
  if (removed.number != 0 || s.options.NumCount == 0) s.ViewCount -= 1;
  if (row + 1 >= n) return;
  Entry& next = s.EntryList[static_cast<std::size_t>(s.ViewIndex[row + 1])];
  if (row == 0) {
    next.viewInterval = -1;
  } else {
    next.viewInterval += removed.viewInterval;
  }
}

std::string ComputeViewAverage(Session& s) {
  const auto& rows = s.ViewIndex;
  const int n = static_cast<int>(rows.size());
  const bool filtered = s.ViewMode >= kViewActionTag && s.ViewMode < kViewNext;
  if (n < 2 || s.IntervalsShown != 1 || !filtered) return "Ival";
  const int first = s.EntryList[static_cast<std::size_t>(rows.front())].day;
  const int last = s.EntryList[static_cast<std::size_t>(rows.back())].day;
  s.ViewAverage = (last - first) / (n - 1);
  return std::to_string(s.ViewAverage);
}

}  // namespace brivo
