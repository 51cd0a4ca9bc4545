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

int BuildNextList(Session& s, int today, int selectTag) {
  auto& rows = s.NextList;
  const auto& names = s.TagNames;
  if (names.empty()) return -1;
  rows.clear();
  rows.push_back(NextRow{0, 0, today, -1, 0});

  // Row of each tag index while building; -1 for tags without a row.
  std::vector<int> rowOfTag(names.size(), -1);
  rowOfTag[0] = 0;
  const std::string& prefix = s.options.NextHeader;
  for (std::size_t t = 1; t < names.size(); ++t) {
    if (!prefix.empty() && !names[t].starts_with(prefix)) continue;
    rowOfTag[t] = static_cast<int>(rows.size());
    rows.push_back(NextRow{static_cast<int>(t), 0, today, -1, 0});
  }
  if (rows.size() < 2) {
    rows.clear();
    return -1;
  }

  // The entries must be in date order (SortByDate). They nearly always are already, so
  // the order is checked in the same walk that counts the tags; only when it finds an
  // entry out of place are they sorted and counted again.
  const auto& list = s.EntryList;
  auto count = [&](bool checkOrder) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const EntryRecord& e = list[i];
      if (checkOrder && i > 0 && DateBefore(e, list[i - 1])) return false;
      if (e.tagCount == 0) continue;
      for (const int t : list.Tags(i)) {
        if (t <= 0 || static_cast<std::size_t>(t) >= rowOfTag.size()) continue;
        const int r = rowOfTag[static_cast<std::size_t>(t)];
        if (r <= 0) continue;
        NextRow& row = rows[static_cast<std::size_t>(r)];
        if (row.interval == 0) row.interval = e.day;  // the first occurrence, until the end
        row.count += 1;
        row.day = e.day;
        row.numberSum += e.number;
      }
    }
    return true;
  };
  if (count(true)) {
    SetSortedByDate(s);
  } else {
    for (auto it = rows.begin() + 1; it != rows.end(); ++it) *it = NextRow{it->tag, 0, today, -1, 0};
    SortByDate(s);
    count(false);
  }

  for (auto it = rows.begin() + 1; it != rows.end(); ++it) {
    if (it->count > 0) {
      it->interval = (it->day - it->interval) / it->count;
      it->day += it->interval;
    }
  }
  // Tags no entry uses have no row.
  rows.erase(std::remove_if(rows.begin() + 1, rows.end(), [](const NextRow& r) { return r.count < 0; }),
             rows.end());
  if (rows.size() < 2) {
    rows.clear();
    return -1;
  }
  std::stable_sort(rows.begin(), rows.end(), NextRowBefore);
  return FindNextRow(s, selectTag);
}

}  // namespace brivo
