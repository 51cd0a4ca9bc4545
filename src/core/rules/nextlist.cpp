// SPDX-License-Identifier: MIT
#include "core/rules/nextlist.h"

#include <algorithm>
#include <vector>

#include "core/base/options.h"
#include "core/model/ordering.h"

namespace brivo {

bool NextRowBefore(const NextRow& a, const NextRow& b) { return a.day < b.day; }

int FindNextRow(const Session& s, int tag) {
  const auto& rows = s.NextList;
  if (rows.empty()) return -1;
  const int n = static_cast<int>(rows.size());
  for (int i = 0; i < n; ++i) {
    if (rows[i].tag == tag) return i;
  }
  for (int i = 0; i < n; ++i) {
    if (rows[i].tag == 0) return i;
  }
  return n;
}

namespace {

NextRow EmptyRow(int tag, int today) { return NextRow{tag, 0, today, -1, 0}; }

// The today row, then one per tag under the Next header's prefix (rowOfTag maps a
// tag index to its row, -1 for tags without one). False when no tag has a row.
bool StartNextRows(Session& s, int today, std::vector<int>& rowOfTag) {
  auto& rows = s.NextList;
  const auto& names = s.TagNames;
  rows.clear();
  rows.push_back(EmptyRow(0, today));
  rowOfTag.assign(names.size(), -1);
  rowOfTag[0] = 0;
  const std::string& prefix = s.options.NextHeader;
  for (std::size_t t = 1; t < names.size(); ++t) {
    if (!prefix.empty() && !names[t].starts_with(prefix)) continue;
    rowOfTag[t] = static_cast<int>(rows.size());
    rows.push_back(EmptyRow(static_cast<int>(t), today));
  }
  return rows.size() >= 2;
}

// Counts each tag's uses into its row: the first day (kept in interval until the end), the
// last day, the intervals between uses (count, -1 while unused) and the numbers' sum. With checkOrder, false
// as soon as an entry is found out of date order (the rows are then partly counted).
bool CountTagUses(Session& s, const std::vector<int>& rowOfTag, bool checkOrder) {
  auto& rows = s.NextList;
  const auto& list = s.EntryList;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const EntryRecord& e = list[i];
    if (checkOrder && i > 0 && DateBefore(e, list[i - 1])) return false;
    if (e.tagCount == 0) continue;
    for (const int t : list.Tags(i)) {
      if (t <= 0 || static_cast<std::size_t>(t) >= rowOfTag.size()) continue;
      const int r = rowOfTag[static_cast<std::size_t>(t)];
      if (r <= 0) continue;
      NextRow& row = rows[static_cast<std::size_t>(r)];
      if (row.interval == 0) row.interval = e.day;
      row.count += 1;
      row.day = e.day;
      row.numberSum += e.number;
    }
  }
  return true;
}

// The entries must be in date order (SortByDate). They nearly always are already, so the
// order is checked in the same walk that counts the tags; only when it finds an entry out
// of place are they sorted and counted again.
void CountInDateOrder(Session& s, int today, const std::vector<int>& rowOfTag) {
  if (CountTagUses(s, rowOfTag, true)) {
    SetSortedByDate(s);
    return;
  }
  auto& rows = s.NextList;
  for (auto it = rows.begin() + 1; it != rows.end(); ++it) *it = EmptyRow(it->tag, today);
  SortByDate(s);
  CountTagUses(s, rowOfTag, false);
}

// Each used tag's mean interval and next day; tags no entry uses lose their row; the rows
// in order of their next day. False when no tag row is left.
bool FinishNextRows(Session& s) {
  auto& rows = s.NextList;
  for (auto it = rows.begin() + 1; it != rows.end(); ++it) {
    if (it->count > 0) {
      it->interval = (it->day - it->interval) / it->count;
      it->day += it->interval;
    }
  }
  rows.erase(std::remove_if(rows.begin() + 1, rows.end(), [](const NextRow& r) { return r.count < 0; }),
             rows.end());
  if (rows.size() < 2) return false;
  std::stable_sort(rows.begin(), rows.end(), NextRowBefore);
  return true;
}

}  // namespace

int BuildNextList(Session& s, int today, int selectTag) {
  if (s.TagNames.empty()) return -1;
  std::vector<int> rowOfTag;
  if (!StartNextRows(s, today, rowOfTag)) {
    s.NextList.clear();
    return -1;
  }
  CountInDateOrder(s, today, rowOfTag);
  if (!FinishNextRows(s)) {
    s.NextList.clear();
    return -1;
  }
  return FindNextRow(s, selectTag);
}

}  // namespace brivo
