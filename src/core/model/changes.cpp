// SPDX-License-Identifier: MIT
#include "core/model/changes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "core/base/text.h"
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

// The touched entries of a tag change, one at a time, as its steps give them.
class StepReader {
 public:
  explicit StepReader(const TagChange& c) : c_(c) {}

  // False at the end, or when the steps are broken.
  bool Next() {
    if (done_ == c_.touched) return false;
    std::uint64_t gap = 0;
    for (int shift = 0;; shift += 7) {
      if (at_ >= c_.steps.size() || shift > 28) return false;
      const std::uint8_t b = c_.steps[at_++];
      gap |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) break;
    }
    if (at_ >= c_.steps.size()) return false;
    const std::uint64_t next = static_cast<std::uint64_t>(index_ + 1) + gap;
    if (next > static_cast<std::uint64_t>(INT32_MAX)) return false;
    index_ = static_cast<int>(next);
    was_ = c_.steps[at_++];
    listed_ = nullptr;
    if (was_ == kTagWasListed) {
      if (nextListed_ >= c_.listed.size()) return false;
      listed_ = &c_.listed[nextListed_++];
    }
    ++done_;
    return true;
  }
  bool Complete() const {
    return done_ == c_.touched && at_ == c_.steps.size() && nextListed_ == c_.listed.size();
  }

  int index() const { return index_; }
  std::uint8_t was() const { return was_; }
  const TagIndexes* listed() const { return listed_; }

 private:
  const TagChange& c_;
  std::size_t at_ = 0;
  int done_ = 0;
  int index_ = -1;
  std::uint8_t was_ = kTagWasAbsent;
  const TagIndexes* listed_ = nullptr;
  std::size_t nextListed_ = 0;
};

void AddStep(TagChange& c, int& previous, int index, std::uint8_t was) {
  auto gap = static_cast<std::uint32_t>(index - previous - 1);
  while (gap >= 0x80) {
    c.steps.push_back(static_cast<std::uint8_t>(gap | 0x80));
    gap >>= 7;
  }
  c.steps.push_back(static_cast<std::uint8_t>(gap));
  c.steps.push_back(was);
  previous = index;
  ++c.touched;
}

struct TagSeen {
  int count = 0;
  std::size_t first = 0;
};

TagSeen Find(std::span<const int> tags, int tag) {
  TagSeen seen;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i] != tag) continue;
    if (seen.count++ == 0) seen.first = i;
  }
  return seen;
}

// True iff tags are what PlaceTag(tag, position) leaves.
bool IsPlaced(std::span<const int> tags, int tag, int position) {
  const TagSeen seen = Find(tags, tag);
  if (position == kTagRemove) return seen.count == 0;
  return seen.count == 1 && seen.first == PlaceOfTag(position, tags.size() - 1);
}

// True iff tags are what they were before the step.
bool WasBefore(std::span<const int> tags, int tag, const StepReader& step) {
  if (step.listed()) return std::ranges::equal(tags, *step.listed());
  const TagSeen seen = Find(tags, tag);
  if (step.was() == kTagWasAbsent) return seen.count == 0;
  return seen.count == 1 && seen.first == static_cast<std::size_t>(step.was() - 1);
}

// The tag's name is registered as the record says, or (a new name only) can be.
bool NameFits(const Session& s, const TagChange& c) {
  const auto known = s.TagMap.find(c.name);
  if (c.tag > 0 && c.tag < static_cast<int>(s.TagNames.size()))
    return s.TagNames[At(c.tag)] == c.name && known != s.TagMap.end() && known->second == c.tag;
  return c.newName && c.tag == static_cast<int>(s.TagNames.size()) && known == s.TagMap.end();
}

// Checks every step against the entries first, so that a record that does not fit
// changes nothing.
template <class Fits>
bool AllStepsFit(const Session& s, const TagChange& c, Fits fits) {
  StepReader step(c);
  while (step.Next()) {
    if (step.index() >= static_cast<int>(s.EntryList.size())) return false;
    if (!fits(s.Tags(At(step.index())), step)) return false;
  }
  return step.Complete();
}

bool ApplyTags(Session& s, const TagChange& c) {
  if (!NameFits(s, c)) return false;
  if (!AllStepsFit(s, c, [&](std::span<const int> tags, const StepReader& step) {
        return WasBefore(tags, c.tag, step);
      }))
    return false;
  if (c.newName) s.FindOrAddTag(c.name);
  StepReader step(c);
  while (step.Next()) {
    TagIndexes tags(s.Tags(At(step.index())));
    PlaceTag(tags, c.tag, c.position);
    s.EntryList.SetTags(At(step.index()), tags);
  }
  s.RecomputeTagIntervals = true;
  return true;
}

// True iff an entry holds the tag.
bool HoldsTag(const Session& s, int tag) {
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const std::span<const int> tags = s.Tags(i);
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return true;
  }
  return false;
}

bool RevertTags(Session& s, const TagChange& c) {
  if (c.tag <= 0 || c.tag >= static_cast<int>(s.TagNames.size()) || !NameFits(s, c)) return false;
  auto isAfter = [&](std::span<const int> tags, const StepReader& step) {
    if (!step.listed()) return IsPlaced(tags, c.tag, c.position);
    TagIndexes placed = *step.listed();
    PlaceTag(placed, c.tag, c.position);
    return std::ranges::equal(tags, placed);
  };
  if (!AllStepsFit(s, c, isAfter)) return false;
  StepReader step(c);
  while (step.Next()) {
    if (step.listed()) {
      s.EntryList.SetTags(At(step.index()), *step.listed());
      continue;
    }
    TagIndexes tags(s.Tags(At(step.index())));
    tags.erase(std::remove(tags.begin(), tags.end(), c.tag), tags.end());
    if (step.was() != kTagWasAbsent) tags.insert(tags.begin() + (step.was() - 1), c.tag);
    s.EntryList.SetTags(At(step.index()), tags);
  }
  // Only the name the change added, and only while nothing refers to its index.
  if (c.newName && c.tag == static_cast<int>(s.TagNames.size()) - 1 && !HoldsTag(s, c.tag)) {
    s.TagMap.erase(s.TagMap.find(c.name));
    s.TagNames.pop_back();
  }
  s.RecomputeTagIntervals = true;
  return true;
}

// The entries a tag change goes over: the view's rows, or every entry in kViewAll.
// Empty when the rows name no entry.
std::vector<int> ViewEntries(const Session& s) {
  const int n = static_cast<int>(s.EntryList.size());
  std::vector<int> rows;
  if (s.ViewMode == kViewAll) return rows;
  rows = s.ViewIndex;
  if (std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()) != rows.end()) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  }
  if (!rows.empty() && (rows.front() < 0 || rows.back() >= n)) rows.clear();
  return rows;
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

std::optional<Change> MakeTagChange(const Session& s, int tag, int position, std::string_view name) {
  const bool all = s.ViewMode == kViewAll;
  const std::vector<int> rows = ViewEntries(s);
  if (all ? s.EntryList.empty() : rows.empty()) return std::nullopt;

  Change change;
  change.kind = ChangeKind::Tag;
  TagChange& c = change.tag;
  c.position = position;
  if (tag == 0) {
    if (position == kTagRemove) return std::nullopt;
    // A TAB or line break would split the log line the name is saved in.
    c.name = FieldText(std::string(name));
    if (c.name.empty()) return std::nullopt;  // an empty name names no tag
    const auto known = s.TagMap.find(c.name);
    if (known != s.TagMap.end() && known->second != 0) {
      c.tag = known->second;
    } else {
      c.tag = static_cast<int>(s.TagNames.size());
      c.newName = true;
    }
  } else {
    if (tag < 0 || tag >= static_cast<int>(s.TagNames.size())) return std::nullopt;
    c.tag = tag;
    c.name = s.TagNames[At(tag)];
  }

  int previous = -1;
  auto visit = [&](int index) {
    const std::span<const int> tags = s.Tags(At(index));
    if (IsPlaced(tags, c.tag, position)) return;
    const TagSeen seen = Find(tags, c.tag);
    if (seen.count == 0) {
      AddStep(c, previous, index, kTagWasAbsent);
    } else if (seen.count == 1 && seen.first < kTagWasAtMost) {
      AddStep(c, previous, index, static_cast<std::uint8_t>(seen.first + 1));
    } else {
      AddStep(c, previous, index, kTagWasListed);
      c.listed.emplace_back(tags);
    }
  };
  if (all) {
    for (int i = 0, n = static_cast<int>(s.EntryList.size()); i < n; ++i) visit(i);
  } else {
    for (const int row : rows) visit(row);
  }
  // The record may wait long on an undo stack.
  c.steps.shrink_to_fit();
  c.listed.shrink_to_fit();
  return change;
}

bool ApplyChange(Session& s, const Change& change) {
  if (change.kind == ChangeKind::Tag) return ApplyTags(s, change.tag);
  return ApplyEntry(s, change.entry);
}

bool ApplyBeforeRefresh(Session& s, const Change& change) {
  const bool recompute = s.RecomputeTagIntervals;
  const bool applied = ApplyChange(s, change);
  s.RecomputeTagIntervals = recompute;
  return applied;
}

bool RevertChange(Session& s, const Change& change) {
  if (change.kind == ChangeKind::Tag) return RevertTags(s, change.tag);
  return RevertEntry(s, change.entry);
}

std::vector<int> TouchedEntries(const TagChange& change) {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(change.touched));
  StepReader step(change);
  while (step.Next()) out.push_back(step.index());
  return out;
}

bool VisitTouched(const TagChange& change, const std::function<bool(int)>& visit) {
  StepReader step(change);
  while (step.Next())
    if (!visit(step.index())) return false;
  return step.Complete();
}

std::optional<TagChange> MovedTagChange(const TagChange& change, const std::vector<int>& at, int tag,
                                        bool newName) {
  if (at.size() != static_cast<std::size_t>(change.touched)) return std::nullopt;
  struct Moved {
    int index;
    std::uint8_t was;
    const TagIndexes* listed;
  };
  std::vector<Moved> moved;
  moved.reserve(at.size());
  StepReader step(change);
  for (const int index : at) {
    if (index < 0 || !step.Next()) return std::nullopt;
    moved.push_back({index, step.was(), step.listed()});
  }
  std::sort(moved.begin(), moved.end(), [](const Moved& a, const Moved& b) { return a.index < b.index; });
  TagChange out;
  out.tag = tag;
  out.name = change.name;
  out.newName = newName;
  out.position = change.position;
  int previous = -1;
  for (const Moved& m : moved) {
    if (m.index == previous) return std::nullopt;
    AddStep(out, previous, m.index, m.was);
    if (m.listed) out.listed.push_back(*m.listed);
  }
  out.steps.shrink_to_fit();
  return out;
}

std::vector<TouchedEntry> TouchedBefore(const Session& after, const TagChange& change) {
  std::vector<TouchedEntry> touched;
  StepReader step(change);
  while (step.Next()) {
    if (step.index() >= static_cast<int>(after.EntryList.size())) return {};
    TouchedEntry t{step.index(), TagIndexes(after.Tags(At(step.index())))};
    if (step.listed()) {
      t.before = *step.listed();
    } else {
      t.before.erase(std::remove(t.before.begin(), t.before.end(), change.tag), t.before.end());
      if (step.was() != kTagWasAbsent) {
        if (step.was() - 1 > static_cast<int>(t.before.size())) return {};
        t.before.insert(t.before.begin() + (step.was() - 1), change.tag);
      }
    }
    touched.push_back(std::move(t));
  }
  return touched;
}

}  // namespace brivo
