#include "views/matching.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/ordering.h"
#include "model/store.h"
#include "views/textcase.h"

namespace brivo {
namespace {

// The criteria with the pattern lower-cased once, and one buffer for lower-cased subjects,
// so that a walk over the whole log allocates nothing per entry.
struct Matcher {
  const FilterCriteria& criteria;
  std::string pattern;  // lower-cased when ignoring case
  std::string subject;  // reused for each lower-cased subject
  bool datesOrNumbers;
};

Matcher Prepare(const FilterCriteria& c) {
  return Matcher{c, c.ignoreCase ? LowerCaseUtf8(c.pattern) : c.pattern, {},
                 c.fromDay > -1 || c.toDay > -1 || c.numberTests != 0};
}

bool Matches(Matcher& m, const Entry& e) {
  const FilterCriteria& c = m.criteria;
  if (c.fromDay > -1 && e.day <= c.fromDay) return false;
  if (c.toDay > -1 && e.day >= c.toDay) return false;
  if (c.numberTests != 0) {
    if ((c.numberTests & 1) && e.number == 0) return false;
    if ((c.numberTests & 2) && e.number < c.minNumber) return false;
    if ((c.numberTests & 4) && e.number > c.maxNumber) return false;
  }
  if (c.tag == 0) {
    // An empty text test only widens a date or number filter; negation does not apply.
    if (m.pattern.empty() && m.datesOrNumbers) return true;
    std::string_view text = e.subject;
    if (c.ignoreCase) {
      text = std::string_view(m.subject.data(), LowerCaseUtf8Into(e.subject, m.subject));
    }
    const bool found = text.find(m.pattern) != std::string_view::npos;
    return found != c.negate;
  }
  if (c.tag < 0) return e.tags.empty() != c.negate;
  const bool has = std::find(e.tags.begin(), e.tags.end(), c.tag) != e.tags.end();
  return has != c.negate;
}

// Recomputes the view values over the rows given, in their order.
void CollectRows(const std::vector<int>& rows) {
  ViewCollector collector;
  BeginViewRows(collector);
  store.ViewIndex.reserve(rows.size());
  for (int row : rows) CollectViewRow(collector, row, -1);
}

}  // namespace

bool EntryMatches(const FilterCriteria& criteria, int row) {
  if (row < 0 || row >= static_cast<int>(store.EntryList.size())) return false;
  Matcher matcher = Prepare(criteria);
  return Matches(matcher, store.EntryList[static_cast<std::size_t>(row)]);
}

void BuildView(const FilterCriteria& criteria, bool refine) {
  store.ViewSum = 0;
  store.ViewCount = 0;
  Matcher matcher = Prepare(criteria);
  const auto& entries = store.EntryList;
  const int n = static_cast<int>(entries.size());
  std::vector<int> rows;

  if (refine) {
    if (store.ViewIndex.empty()) return;
    rows.reserve(store.ViewIndex.size());
    for (int row : store.ViewIndex) {
      if (row >= 0 && row < n && Matches(matcher, entries[static_cast<std::size_t>(row)])) rows.push_back(row);
    }
    CollectRows(rows);
    store.ViewTag = -10;
    store.TagCursor = 0;
    store.ViewMode = kViewRefined;
    store.ViewAnchor = -1;
    return;
  }

  if (entries.empty()) return;
  if (store.ViewIndex.empty()) {
    if (criteria.tag > 0) store.ViewTag = criteria.tag;
  } else {
    store.ViewTag = -10;
  }
  // Rows of the view shown stay without being tested.
  std::vector<char> inView(static_cast<std::size_t>(n), 0);
  for (int row : store.ViewIndex) {
    if (row >= 0 && row < n) inView[static_cast<std::size_t>(row)] = 1;
  }
  for (int row = 0; row < n; ++row) {
    if (inView[static_cast<std::size_t>(row)] || Matches(matcher, entries[static_cast<std::size_t>(row)])) {
      rows.push_back(row);
    }
  }
  CollectRows(rows);
  store.TagCursor = 0;
  store.ViewMode = kViewFilter;
  store.ViewAnchor = -1;
}

}  // namespace brivo
