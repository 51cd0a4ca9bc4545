// SPDX-License-Identifier: MIT
// The tag changes of changes.h: made, applied, reverted, moved and read back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include "core/base/text.h"
#include "core/model/changes.h"
#include "core/model/tagsteps.h"

namespace brivo {
namespace {

// Records a tag being put on or taken off entries, and plays that record forwards or backwards on
// a session. MakeTagChange writes a step for the entries whose tags would change, noting where the
// tag stood, and leaves the session as it is. ApplyTagChange and RevertTagChange walk the steps
// twice: first comparing the tags with the state the record expects, then writing, so a mismatch
// returns false with nothing changed. The remaining functions read a record to list its entries,
// move it to other indexes or rebuild the earlier tags. Steps must run in strictly ascending entry
// order, since they store gaps between indexes.
std::size_t At(int index) { return static_cast<std::size_t>(index); }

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
  // The count test comes first, so tags holds at least the tag itself and size() - 1 is the number
  // of other tags. For [5, 9, 7] and tag 7, positions 3 and 4 both give index 2, so either counts
  // as placed.
  return seen.count == 1 && seen.first == PlaceOfTag(position, tags.size() - 1);
}

// True iff tags are what they were before the step.
bool WasBefore(std::span<const int> tags, int tag, const StepReader& step) {
  if (step.listed()) return std::ranges::equal(tags, *step.listed());
  const TagSeen seen = Find(tags, tag);
  if (step.was() == kTagWasAbsent) return seen.count == 0;
  // was() is one-based here: a recorded 3 means index 2.
  return seen.count == 1 && seen.first == static_cast<std::size_t>(step.was() - 1);
}

// The tag's name is registered as the record says, or (a new name only) can be.
bool NameFits(const Session& s, const TagChange& c) {
  const auto known = s.TagMap.find(c.name);
  if (c.tag > 0 && c.tag < static_cast<int>(s.TagNames.size()))
    return s.TagNames[At(c.tag)] == c.name && known != s.TagMap.end() && known->second == c.tag;
  // A new name must get exactly the next free index, because the steps are applied with c.tag.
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
  // Next() returns false both at the end and on broken steps; Complete() tells the two apart and
  // also rejects leftover bytes or lists.
  return step.Complete();
}

// True iff an entry holds the tag.
bool HoldsTag(const Session& s, int tag) {
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const std::span<const int> tags = s.Tags(i);
    if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return true;
  }
  return false;
}

// The entries a tag change goes over: the view's rows, or every entry in ViewKind::All.
// Empty when the rows name no entry.
std::vector<int> ViewEntries(const Session& s) {
  // MakeTagChange handles ViewKind::All itself, so the empty result for that mode does not mean
  // that there is nothing to do.
  const int n = static_cast<int>(s.EntryList.size());
  std::vector<int> rows;
  if (s.ViewMode == ViewKind::All) return rows;
  rows = s.ViewIndex;
  // Finds a neighbour pair that is equal or descending, so rows already strictly ascending skip
  // the sort. Rows {4, 2, 4} become {2, 4}, which keeps StepWriter's unsigned gaps from wrapping.
  if (std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<>()) != rows.end()) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  }
  // The rows are sorted by now, so the first and last bound all the others.
  if (!rows.empty() && (rows.front() < 0 || rows.back() >= n)) rows.clear();
  return rows;
}

}  // namespace

bool ApplyTagChange(Session& s, const TagChange& c) {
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
  // A step can change an entry's first tag, which is the one ComputeTagIntervals measures by.
  s.RecomputeTagIntervals = true;
  return true;
}

bool RevertTagChange(Session& s, const TagChange& c) {
  // NameFits also accepts a new name that is not registered yet; a revert needs the tag to exist
  // already, hence the stricter range.
  if (c.tag <= 0 || c.tag >= static_cast<int>(s.TagNames.size()) || !NameFits(s, c)) return false;
  auto isAfter = [&](std::span<const int> tags, const StepReader& step) {
    if (!step.listed()) return IsPlaced(tags, c.tag, c.position);
    // The expected list is worked out again from the saved one, so that the whole list is compared
    // and not just the tag's place.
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
    // The find succeeds because NameFits matched this name to c.tag above. Dropping the last name
    // leaves the other tag indexes as they were.
    s.TagMap.erase(s.TagMap.find(c.name));
    s.TagNames.pop_back();
  }
  s.RecomputeTagIntervals = true;
  return true;
}

// Tag 0 means that the tag is given by name. When every entry already has the tag as asked, the
// result is a Change without steps, not nullopt.
std::optional<Change> MakeTagChange(const Session& s, int tag, int position, std::string_view name) {
  const bool all = s.ViewMode == ViewKind::All;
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
      // The session is const here, so the name just reserves the next index; ApplyTagChange
      // registers it, and refuses if another name has taken that index meanwhile.
      c.tag = static_cast<int>(s.TagNames.size());
      c.newName = true;
    }
  } else {
    if (tag < 0 || tag >= static_cast<int>(s.TagNames.size())) return std::nullopt;
    c.tag = tag;
    c.name = s.TagNames[At(tag)];
  }

  StepWriter steps(c);
  auto visit = [&](int index) {
    const std::span<const int> tags = s.Tags(At(index));
    // Entries that already fit get no step, so a revert leaves them alone.
    if (IsPlaced(tags, c.tag, position)) return;
    const TagSeen seen = Find(tags, c.tag);
    if (seen.count == 0) {
      steps.Add(index, kTagWasAbsent);
    } else if (seen.count == 1 && seen.first < kTagWasAtMost) {
      // Stores the index plus one in a single byte: a tag at index 2 is written as 3.
      steps.Add(index, static_cast<std::uint8_t>(seen.first + 1));
    } else {
      // A tag that occurs more than once, or too far along for the byte, needs the whole list.
      // Lists are added in step order, because StepReader hands them out in that order.
      steps.Add(index, kTagWasListed);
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

// Broken steps end the walk early, and the indexes read up to there are still returned.
std::vector<int> TouchedEntries(const TagChange& change) {
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(change.touched));
  StepReader step(change);
  while (step.Next()) out.push_back(step.index());
  return out;
}

// False means either that visit refused or that the record is broken; visit may already have run
// for earlier entries.
bool VisitTouched(const TagChange& change, const std::function<bool(int)>& visit) {
  StepReader step(change);
  while (step.Next())
    if (!visit(step.index())) return false;
  return step.Complete();
}

// at[i] is the new index of the i-th touched entry, in any order.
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
  // Sorting whole items keeps the old place and list with their entry: touched {2, 5} moved to {9,
  // 4} is written as 4, then 9.
  std::sort(moved.begin(), moved.end(), [](const Moved& a, const Moved& b) { return a.index < b.index; });
  TagChange out;
  out.tag = tag;
  out.name = change.name;
  out.newName = newName;
  out.position = change.position;
  StepWriter steps(out);
  for (const Moved& m : moved) {
    // Indexes are not negative and previous() starts at -1, so equality means that two entries
    // landed on one index.
    if (m.index == steps.previous()) return std::nullopt;
    steps.Add(m.index, m.was);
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
        // With tags [7, 3, 5] now, tag 7 and was 3, erasing leaves [3, 5] and index 2 is still
        // allowed as the end, giving [3, 5, 7].
        if (step.was() - 1 > static_cast<int>(t.before.size())) return {};
        t.before.insert(t.before.begin() + (step.was() - 1), change.tag);
      }
    }
    touched.push_back(std::move(t));
  }
  return touched;
}

}  // namespace brivo
