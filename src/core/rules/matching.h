// SPDX-License-Identifier: MIT
// The test of one entry against filter criteria, and the building of a filtered view.
#pragma once

#include <string>
#include <string_view>

namespace brivo {

struct Session;

// FilterCriteria::tag values other than a tag index (> 0: the entry has that tag).
inline constexpr int kMatchSubject = 0;    // the subject contains pattern
inline constexpr int kMatchUntagged = -1;  // the entry has no tags

// FilterCriteria::fromDay and toDay when that side of the dates is open.
inline constexpr int kNoDay = -1;
// FilterCriteria::numberTests bits.
inline constexpr int kNumberNonZero = 1;  // number not 0
inline constexpr int kNumberAtLeast = 2;  // number >= minNumber
inline constexpr int kNumberAtMost = 4;   // number <= maxNumber

struct FilterCriteria {
  int tag = kMatchSubject;  // kMatchSubject, kMatchUntagged or a tag index
  bool negate = false;      // inverts the text or tag test only
  bool ignoreCase = false;  // compares lower-cased copies of subject and pattern
  std::string pattern;      // UTF-8; used only when tag is kMatchSubject
  int fromDay = kNoDay;     // DayNumber the entry must lie strictly after, or kNoDay
  int toDay = kNoDay;       // DayNumber the entry must lie strictly before, or kNoDay
  int numberTests = 0;      // kNumber* bits
  int minNumber = 0;
  int maxNumber = 0;
};

// Returns true iff EntryList[row] passes the date, number and then text or tag tests.
bool EntryMatches(const Session& s, const FilterCriteria& criteria, int row);

// refine true: keeps only the rows of ViewIndex that match (ViewKind::Refined, kFilterViewTag);
// nothing but the totals changes when ViewIndex is empty.
// refine false: adds every matching entry to ViewIndex (ViewKind::Filter); ViewTag becomes the
// criteria's tag when the view was empty and the tag is positive, kFilterViewTag when it was not empty;
// nothing but the totals changes when EntryList is empty.
// Either way recomputes viewInterval (-1 on the first row), ViewSum and ViewCount, and
// clears TagCursor and ViewAnchor when a view was built.
void BuildView(Session& s, const FilterCriteria& criteria, bool refine);

// The filter dialog's view: BuildView, except that a filter on all entries always starts
// from all entries (ViewIndex emptied, never refined).
void BuildFilterView(Session& s, const FilterCriteria& criteria, bool refine);
// A tag list's view, built from all entries: the entries with tag, or for tag 0 the
// entries whose subject holds name (every entry for an empty name).
void BuildTagView(Session& s, int tag, std::string_view name);

}  // namespace brivo
