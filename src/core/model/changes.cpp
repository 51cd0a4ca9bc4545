// SPDX-License-Identifier: MIT
#include "core/model/changes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/model/ordering.h"

namespace brivo {
namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

// The fields a log line holds; mark and the intervals are the refresh's.
bool SameStored(const EntryView& a, const EntryView& b) {
  return a.date == b.date && a.time == b.time && a.day == b.day && a.number == b.number &&
         a.subject == b.subject && std::ranges::equal(a.tags, b.tags);
}

// The first i in [0, n) for which before(i) is false; before holds on a prefix.
template <class Pred>
int FirstNot(int n, Pred before) {
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (before(mid)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Where the stable date sort puts e in a date-ordered list without its entry `skip`
// (-1: e is new, as appended): after the entries before it, and among those of its date
// and time at its old place, or last when new.
int DatePlace(const EntryStore& list, int skip, const Entry& e) {
  const int n = static_cast<int>(list.size()) - (skip >= 0 ? 1 : 0);
  auto other = [&](int j) -> const EntryRecord& { return list[At(skip >= 0 && j >= skip ? j + 1 : j)]; };
  const int lo = FirstNot(n, [&](int j) { return DateBefore(other(j), e); });
  const int hi = FirstNot(n, [&](int j) { return !DateBefore(e, other(j)); });
  return std::clamp(skip >= 0 ? skip : n, lo, hi);
}

// Where entry index k is after the entry at `out` left (-1: none) and one came in at `in`
// (-1: none); -1 for the entry that left without coming back.
int Follow(int k, int out, int in) {
  if (k == out) return in;
  if (out >= 0 && k > out) --k;
  if (in >= 0 && k >= in) ++k;
  return k;
}

void FollowEntries(Session& s, int out, int in) {
  auto& rows = s.ViewIndex;
  for (int& row : rows) row = Follow(row, out, in);
  rows.erase(std::remove(rows.begin(), rows.end(), -1), rows.end());
  // An edited entry of the view can move past others.
  if (!std::is_sorted(rows.begin(), rows.end())) std::sort(rows.begin(), rows.end());
  if (s.ViewAnchor >= 0) s.ViewAnchor = Follow(s.ViewAnchor, out, in);
}

// Takes the entry `leaving` out at `out`, then puts `coming` in at `in` of the rest;
// coming's tags are below `names`.
bool PutEntry(Session& s, int out, const Entry& leaving, int in, const Entry& coming, int names) {
  auto& list = s.EntryList;
  const int n = static_cast<int>(list.size());
  if (out < 0 && in < 0) return false;
  if (out >= 0 && (out >= n || !SameStored(list.View(At(out)), leaving))) return false;
  if (in > n - (out >= 0 ? 1 : 0)) return false;
  // A tag the session does not name would drop out of the saved line.
  if (in >= 0 &&
      std::any_of(coming.tags.begin(), coming.tags.end(), [&](int t) { return t <= 0 || t >= names; }))
    return false;
  const auto first = list.begin();
  if (out >= 0 && in >= 0) {
    // Only the entries between the two places move.
    if (out < in) {
      std::rotate(first + out, first + out + 1, first + in + 1);
    } else if (in < out) {
      std::rotate(first + in, first + out, first + out + 1);
    }
    list.Set(At(in), coming);
  } else if (out >= 0) {
    list.erase(first + out);
  } else {
    list.insert(first + in, coming);
  }
  FollowEntries(s, out, in);
  s.RecomputeTagIntervals = true;
  return true;
}

// The names an entry change registers: each at its index, or (applying, and only the
// last ones) not registered yet.
bool NewTagsFit(const Session& s, const EntryChange& e, bool applying) {
  if (e.newTags.empty()) return true;
  const int size = static_cast<int>(s.TagNames.size());
  if (e.newTagsFrom < 1 || e.newTagsFrom > size) return false;
  for (std::size_t k = 0; k < e.newTags.size(); ++k) {
    const std::string& name = e.newTags[k];
    const int index = e.newTagsFrom + static_cast<int>(k);
    const auto known = s.TagMap.find(name);
    if (index < size) {
      if (s.TagNames[At(index)] != name || known == s.TagMap.end() || known->second != index) return false;
    } else if (!applying || name.empty() || known != s.TagMap.end() ||
               std::find(e.newTags.begin() + static_cast<std::ptrdiff_t>(k) + 1, e.newTags.end(), name) !=
                   e.newTags.end()) {
      return false;
    }
  }
  return true;
}

bool ApplyEntry(Session& s, const EntryChange& e) {
  if (!NewTagsFit(s, e, true)) return false;
  const int size = static_cast<int>(s.TagNames.size());
  const int names = std::max(size, e.newTagsFrom + static_cast<int>(e.newTags.size()));
  if (!PutEntry(s, e.from, e.before, e.to, e.after, names)) return false;
  for (int index = size; index < names; ++index) s.FindOrAddTag(e.newTags[At(index - e.newTagsFrom)]);
  return true;
}

bool RevertEntry(Session& s, const EntryChange& e) {
  if (!NewTagsFit(s, e, false)) return false;
  if (!PutEntry(s, e.to, e.after, e.from, e.before, static_cast<int>(s.TagNames.size()))) return false;
  if (e.newTags.empty()) return true;
  // The names go from the last one back, each while it is the last name and no entry
  // holds it.
  const int n = static_cast<int>(e.newTags.size());
  std::vector<char> held(At(n), 0);
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    for (const int t : s.Tags(i))
      if (t >= e.newTagsFrom && t < e.newTagsFrom + n) held[At(t - e.newTagsFrom)] = 1;
  }
  for (int k = n - 1; k >= 0 && !held[At(k)] && static_cast<int>(s.TagNames.size()) == e.newTagsFrom + k + 1;
       --k) {
    s.TagMap.erase(e.newTags[At(k)]);
    s.TagNames.pop_back();
  }
  return true;
}

}  // namespace

int KnownTag(const Session& s, const std::vector<std::string>& newTags, std::string_view name) {
  if (const auto it = s.TagMap.find(name); it != s.TagMap.end()) return it->second;
  const auto it = std::find(newTags.begin(), newTags.end(), name);
  return it == newTags.end() ? 0
                             : static_cast<int>(s.TagNames.size()) + static_cast<int>(it - newTags.begin());
}

int FindOrAddTag(const Session& s, std::vector<std::string>& newTags, std::string_view name) {
  if (name.empty()) return 0;
  if (const int known = KnownTag(s, newTags, name); known != 0) return known;
  newTags.emplace_back(name);
  return static_cast<int>(s.TagNames.size() + newTags.size()) - 1;
}

Change MakeAddChange(const Session& s, Entry entry, ChangeKind kind, std::vector<std::string> newTags) {
  Change c;
  c.kind = kind;
  c.entry.to =
      InDateOrder(s.EntryList) ? DatePlace(s.EntryList, -1, entry) : static_cast<int>(s.EntryList.size());
  c.entry.after = std::move(entry);
  c.entry.newTagsFrom = static_cast<int>(s.TagNames.size());
  c.entry.newTags = std::move(newTags);
  return c;
}

std::optional<Change> MakeDeleteChange(const Session& s, int index) {
  if (index < 0 || index >= static_cast<int>(s.EntryList.size())) return std::nullopt;
  Change c;
  c.kind = ChangeKind::Delete;
  c.entry.from = index;
  c.entry.before = s.EntryList.Get(At(index));
  return c;
}

std::optional<Change> MakeEditChange(const Session& s, int index, Entry after,
                                     std::vector<std::string> newTags) {
  if (index < 0 || index >= static_cast<int>(s.EntryList.size())) return std::nullopt;
  Change c;
  c.kind = ChangeKind::Edit;
  c.entry.from = index;
  c.entry.before = s.EntryList.Get(At(index));
  c.entry.to = InDateOrder(s.EntryList) ? DatePlace(s.EntryList, index, after) : index;
  c.entry.after = std::move(after);
  c.entry.newTagsFrom = static_cast<int>(s.TagNames.size());
  c.entry.newTags = std::move(newTags);
  return c;
}

bool ApplyChange(Session& s, const Change& change) {
  if (change.kind == ChangeKind::Tag) return ApplyTagChange(s, change.tag);
  return ApplyEntry(s, change.entry);
}

bool ApplyBeforeRefresh(Session& s, const Change& change) {
  const bool recompute = s.RecomputeTagIntervals;
  const bool applied = ApplyChange(s, change);
  s.RecomputeTagIntervals = recompute;
  return applied;
}

bool RevertChange(Session& s, const Change& change) {
  if (change.kind == ChangeKind::Tag) return RevertTagChange(s, change.tag);
  return RevertEntry(s, change.entry);
}

}  // namespace brivo
