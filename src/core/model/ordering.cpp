// SPDX-License-Identifier: MIT
#include "core/model/ordering.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/calendar.h"
#include "core/base/options.h"

namespace brivo {
namespace {

int Sign(int a, int b) { return (a > b) - (a < b); }

int CompareSubjects(std::string_view a, std::string_view b) {
  // string_view compares as unsigned bytes, the order of strcmp.
  const int c = a.compare(b);
  return (c > 0) - (c < 0);
}

bool Descending(const Session& s) {
  const int c = s.SortColumn;
  return c >= 1 && c <= 4 && s.SortState[c] == 1;
}

// Hints that the entry at p is read soon: the moves below visit entries in a random order.
inline void Prefetch(const EntryRecord* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

// Moves the entry at order[i] to position i for every i, in place along the permutation's
// cycles: each entry moves once, and no second array of entries is needed. Collecting a
// cycle before moving lets the moves prefetch the entries ahead. Leaves order spent.
template <class Index>
void Permute(EntryRecord* list, std::vector<Index>& order) {
  constexpr std::size_t kAhead = 12;
  constexpr Index kDone = static_cast<Index>(-1);
  const std::size_t n = order.size();
  std::vector<std::size_t> cycle;
  for (std::size_t i = 0; i < n; ++i) {
    if (order[i] == kDone || order[i] == static_cast<Index>(i)) continue;
    cycle.clear();
    std::size_t j = i;
    do {
      cycle.push_back(j);
      j = static_cast<std::size_t>(std::exchange(order[j], kDone));
    } while (j != i);
    const std::size_t m = cycle.size();
    const EntryRecord held = list[i];
    for (std::size_t q = 0; q + 1 < m; ++q) {
      if (q + kAhead < m) Prefetch(&list[cycle[q + kAhead]]);
      list[cycle[q]] = list[cycle[q + 1]];
    }
    list[cycle[m - 1]] = held;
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

std::vector<int> StableRadixOrder(std::vector<std::uint64_t>& keys, std::uint64_t maxKey) {
  if (maxKey <= UINT32_MAX) return StableRadixOrder<std::uint32_t>(keys, maxKey);
  return StableRadixOrder<std::uint64_t>(keys, maxKey);
}

int BitsOf(std::uint64_t v) {
  int bits = 0;
  for (; v != 0; v >>= 1) ++bits;
  return bits;
}

// Keys for a stable sort whose ascending order is the entry order for `column`, less their
// least value; none when the entries hold values the keys cannot express (a negative time
// of day). maxKey is the largest.
bool RadixKeys(const EntryStore& list, int column, bool descending, std::vector<std::uint64_t>& keys,
               std::uint64_t& maxKey) {
  const std::size_t n = list.size();
  keys.resize(n);
  constexpr std::int64_t kBias = std::int64_t{1} << 31;  // makes every int non-negative
  std::uint64_t minKey = UINT64_MAX;
  if (column == 1) {
    // On one date: no time first, then 00:00 .. 23:59.
    for (std::size_t i = 0; i < n; ++i) {
      const EntryRecord& e = list[i];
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
  maxKey = 0;
  for (std::uint64_t& k : keys) maxKey = std::max(maxKey, k -= minKey);
  if (descending) {
    for (std::uint64_t& k : keys) k = maxKey - k;
  }
  return true;
}

// The key of a record for SortRecordsInPlace.
struct InPlaceKey {
  int column;
  bool descending;
  std::uint64_t least;  // the least key
  std::uint64_t range;  // the largest key less the least
  int indexBits;

  static std::uint64_t Raw(int column, const EntryRecord& r) {
    constexpr std::int64_t kBias = std::int64_t{1} << 31;  // makes every int non-negative
    if (column != 1) return static_cast<std::uint64_t>(r.number + kBias);
    // On one date: no time first, then 00:00 .. 23:59.
    const std::uint64_t slot = r.time < kMinutesPerDay ? static_cast<std::uint64_t>(r.time) + 1 : 0;
    return static_cast<std::uint64_t>(r.date + kBias) * (kMinutesPerDay + 1) + slot;
  }
  // The record's key above the position its day holds while the sort runs.
  std::uint64_t operator()(const EntryRecord& r) const {
    const std::uint64_t k = Raw(column, r) - least;
    return ((descending ? range - k : k) << indexBits) | static_cast<std::uint32_t>(r.day);
  }
};

// An in-place MSD radix sort of records by distinct keys, a byte at a time from `shift`.
void SortRecordsByKey(EntryRecord* a, std::size_t n, int shift, const InPlaceKey& key) {
  if (n < 32) {
    for (std::size_t i = 1; i < n; ++i) {
      const EntryRecord v = a[i];
      const std::uint64_t k = key(v);
      std::size_t j = i;
      for (; j > 0 && key(a[j - 1]) > k; --j) a[j] = a[j - 1];
      a[j] = v;
    }
    return;
  }
  std::size_t next[256] = {}, end[256];
  for (std::size_t i = 0; i < n; ++i) ++next[(key(a[i]) >> shift) & 0xff];
  std::size_t sum = 0;
  for (int b = 0; b < 256; ++b) {
    sum += std::exchange(next[b], sum);
    end[b] = sum;
  }
  for (int b = 0; b < 256; ++b) {
    while (next[b] < end[b]) {
      EntryRecord v = a[next[b]];
      for (int d = static_cast<int>((key(v) >> shift) & 0xff); d != b;
           d = static_cast<int>((key(v) >> shift) & 0xff))
        std::swap(v, a[next[d]++]);
      a[next[b]++] = v;
    }
  }
  if (shift == 0) return;
  std::size_t from = 0;
  for (int b = 0; b < 256; ++b) {
    if (end[b] - from > 1) SortRecordsByKey(a + from, end[b] - from, shift - 8, key);
    from = end[b];
  }
}

// Sorts by date (column 1) or number (4) as a stable sort would, with no array beside the
// entries, which a large log could not afford: while the sort runs each record's day holds
// its old position, which makes the keys distinct, and afterwards the day is computed from
// the date again (a day that did not follow from its date is kept aside). False, changing
// nothing, when the keys cannot express the entries (a negative time of day) or key and
// position need more than 64 bits.
bool SortRecordsInPlace(EntryStore& list, int column, bool descending) {
  const std::size_t n = list.size();
  if (n > static_cast<std::size_t>(INT32_MAX)) return false;
  InPlaceKey key{column, descending, UINT64_MAX, 0, BitsOf(n - 1)};
  std::uint64_t most = 0;
  for (const EntryRecord& r : list) {
    if (column == 1 && r.time < 0) return false;
    const std::uint64_t k = InPlaceKey::Raw(column, r);
    key.least = std::min(key.least, k);
    most = std::max(most, k);
  }
  key.range = most - key.least;
  const int bits = BitsOf(key.range) + key.indexBits;
  if (bits > 64) return false;
  std::vector<std::pair<int, int>> odd;  // position, day: days that do not follow from the date
  for (std::size_t i = 0; i < n; ++i) {
    EntryRecord& r = list[i];
    // A key that is no date (only made in memory, never read) has no day number to compare.
    const SplitDate d = SplitDateKey(r.date);
    if (!IsValidDate(d.year, d.month, d.day) || r.day != DayNumberOfKey(r.date))
      odd.emplace_back(static_cast<int>(i), r.day);
    r.day = static_cast<int>(i);
  }
  SortRecordsByKey(list.begin(), n, std::max(0, (bits - 1) / 8 * 8), key);
  for (EntryRecord& r : list) {
    const auto found = std::lower_bound(odd.begin(), odd.end(), std::make_pair(r.day, INT_MIN));
    r.day = found != odd.end() && found->first == r.day ? found->second : DayNumberOfKey(r.date);
  }
  return true;
}

struct SubjectKey {
  std::uint64_t prefix;
  std::string_view text;  // the entry's subject, so that comparing needs no entry
  int index;
};

// A subject's first eight bytes, big-endian, so that integer order is byte order.
std::uint64_t SubjectPrefix(std::string_view s) {
  std::uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return p;
}

std::vector<int> SubjectOrder(const EntryStore& list, bool descending) {
  const std::size_t n = list.size();
  std::vector<SubjectKey> keys(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view subject = list.Subject(i);
    keys[i] = {SubjectPrefix(subject), subject, static_cast<int>(i)};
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

int CompareBy(int column, const EntryView& a, const EntryView& b) {
  switch (column) {
    case 1: return CompareDateTime(a.date, a.time, b.date, b.time);
    case 3: return CompareSubjects(a.subject, b.subject);
    case 4: return Sign(a.number, b.number);
    default: return 0;
  }
}

// CompareBy of entries i and j of the list.
int CompareAt(const EntryStore& list, int column, std::size_t i, std::size_t j) {
  const EntryRecord& a = list[i];
  const EntryRecord& b = list[j];
  switch (column) {
    case 1: return CompareDateTime(a.date, a.time, b.date, b.time);
    case 3: return CompareSubjects(list.Subject(i), list.Subject(j));
    case 4: return Sign(a.number, b.number);
    default: return 0;
  }
}

}  // namespace

bool EntryBefore(const Session& s, const EntryView& a, const EntryView& b) {
  const int c = CompareBy(s.SortColumn, a, b);
  return Descending(s) ? c > 0 : c < 0;
}

bool InDateOrder(const EntryStore& list) {
  for (std::size_t i = std::max<std::size_t>(list.KnownDateOrder(), 1); i < list.size(); ++i) {
    if (DateBefore(list[i], list[i - 1])) {
      list.KnowDateOrder(i);
      return false;
    }
  }
  list.KnowDateOrder(list.size());
  return true;
}

void SortEntries(Session& s) {
  auto& list = s.EntryList;
  const std::size_t n = list.size();
  if (n < 2) return;
  const int column = s.SortColumn;
  if (column != 1 && column != 3 && column != 4) return;  // every entry compares equal
  // A stable sort leaves entries that are already in order where they are.
  const bool descending = Descending(s);
  if (column == 1 && !descending && InDateOrder(list)) return;
  auto before = [&list, column, descending](std::size_t i, std::size_t j) {
    const int c = CompareAt(list, column, i, j);
    return descending ? c > 0 : c < 0;
  };
  std::size_t unordered = 1;
  while (unordered < n && !before(unordered, unordered - 1)) ++unordered;
  if (unordered == n) return;
  list.Reordered();

  // Sort small keys, not entries, then move each entry once.
  std::vector<int> order;
  std::vector<std::uint64_t> keys;
  std::uint64_t maxKey = 0;
  if (column == 3) {
    order = SubjectOrder(list, descending);
  } else if (SortRecordsInPlace(list, column, descending)) {
    return;
  } else if (RadixKeys(list, column, descending, keys, maxKey)) {
    order = StableRadixOrder(keys, maxKey);
  } else {
    order.resize(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return before(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
    });
  }
  Permute(list.begin(), order);
}

void SortByDate(Session& s) {
  s.SortState[1] = 0;
  s.SortColumn = 1;
  SortEntries(s);
  SetSortedByDate(s);
}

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

namespace {

// The entries from `from` on, each set against the nearest one before it with the same
// first tag: for a few entries added at the end of a long list.
void ComputeTagIntervalsFrom(EntryStore& list, std::size_t from) {
  for (std::size_t i = from; i < list.size(); ++i) {
    EntryRecord& e = list[i];
    const int t = list.FirstTag(i);
    e.tagInterval = -1;
    if (t <= 0) continue;
    for (std::size_t j = i; j-- > 0;) {
      if (list.FirstTag(j) == t) {
        e.tagInterval = e.day - list[j].day;
        break;
      }
    }
  }
  list.KnowIntervals(list.size());
}

}  // namespace

void ComputeTagIntervals(Session& s) {
  constexpr int kUnseen = INT_MIN;
  auto& list = s.EntryList;
  const std::size_t known = list.KnownIntervals();
  constexpr std::size_t kFewAdded = 16;
  if (known > 0 && known <= list.size() && list.size() - known <= kFewAdded)
    return ComputeTagIntervalsFrom(list, known);
  std::vector<int> lastDay(s.TagNames.size(), kUnseen);
  for (std::size_t i = 0; i < list.size(); ++i) {
    EntryRecord& e = list[i];
    const int t = list.FirstTag(i);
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
  list.KnowIntervals(list.size());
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
  EntryRecord& e = s.EntryList[static_cast<std::size_t>(entryIndex)];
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
  const EntryRecord& removed = s.EntryList[static_cast<std::size_t>(s.ViewIndex[row])];
  s.ViewSum -= removed.number;
  if (removed.number != 0 || s.options.NumCount == 0) s.ViewCount -= 1;
  if (row + 1 >= n) return;
  EntryRecord& next = s.EntryList[static_cast<std::size_t>(s.ViewIndex[row + 1])];
  if (row == 0) {
    next.viewInterval = -1;
  } else {
    next.viewInterval += removed.viewInterval;
  }
}

std::string ComputeViewAverage(Session& s) {
  const auto& rows = s.ViewIndex;
  const int n = static_cast<int>(rows.size());
  const bool filtered = IsSelectedView(s.ViewMode);
  if (n < 2 || s.IntervalsShown != 1 || !filtered) return "Ival";
  const int first = s.EntryList[static_cast<std::size_t>(rows.front())].day;
  const int last = s.EntryList[static_cast<std::size_t>(rows.back())].day;
  s.ViewAverage = (last - first) / (n - 1);
  return std::to_string(s.ViewAverage);
}

}  // namespace brivo
