// SPDX-License-Identifier: MIT
#include "core/undostep.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>

#include "core/log/logdate.h"
#include "core/log/logfile.h"
#include "core/log/logformat.h"
#include "core/log/sharedsave.h"
#include "core/model/ordering.h"

namespace brivo {

namespace {

std::size_t At(int index) { return static_cast<std::size_t>(index); }

std::uint64_t Combine(std::uint64_t h, std::uint64_t value) {
  h ^= value + 0x9e3779b97f4a7c15ull + (h << 12) + (h >> 4);
  return h * 0xff51afd7ed558ccdull;
}

// What an entry's saved line holds but the step's own tag, by tag name: the same after a
// reload renumbers tags, and on both sides of the step.
class EntryHasher {
 public:
  EntryHasher(const Session& s, std::string_view stepTag) {
    names_.reserve(s.TagNames.size());
    for (const std::string& name : s.TagNames)
      names_.push_back(name == stepTag ? 0 : std::hash<std::string_view>{}(name));
  }
  std::uint64_t operator()(const EntryView& e) const {
    std::uint64_t h = Combine(Combine(static_cast<std::uint32_t>(e.date), static_cast<std::uint32_t>(e.time)),
                              static_cast<std::uint32_t>(e.number));
    h = Combine(h, std::hash<std::string_view>{}(e.subject));
    for (const int tag : e.tags) {
      const std::uint64_t name = tag > 0 && At(tag) < names_.size() ? names_[At(tag)] : 1;
      if (name != 0) h = Combine(h, name);
    }
    return h;
  }

 private:
  std::vector<std::uint64_t> names_;  // 0 for the step's tag
};

// The first line of a subject, cut to a menu's width.
std::string Quoted(std::string_view subject) {
  constexpr std::size_t kMost = 32;
  std::string text(subject.substr(0, subject.find_first_of("\r\n")));
  if (text.size() > kMost) {
    std::size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;  // a whole character
    text = text.substr(0, cut) + "...";
  }
  return "'" + text + "'";
}

const char* KindName(ChangeKind kind) {
  switch (kind) {
    case ChangeKind::Add: return "Add";
    case ChangeKind::Duplicate: return "Duplicate";
    case ChangeKind::Import: return "Paste";
    case ChangeKind::Edit: return "Edit";
    case ChangeKind::Delete: return "Delete";
    case ChangeKind::Tag: break;
  }
  return "";
}

std::string TagStepName(const TagChange& c) {
  const std::string entries = std::to_string(c.touched) + (c.touched == 1 ? " entry" : " entries");
  if (c.position == kTagRemove) return "untag '" + c.name + "' on " + entries;
  return "tag '" + c.name + "' on " + entries;
}

// The index of an entry whose saved line is `line`, or -1. The date and time the line
// starts with narrow the search before any line is written.
int FindLine(const Session& s, const std::string& line) {
  int date = 0, time = 0, day = 0;
  const std::string_view first = std::string_view(line).substr(0, line.find(logformat::kSeparator));
  const bool dated = ParseDateField(first, date, time, day);
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const EntryRecord& e = s.EntryList[i];
    if (dated && (e.date != date || e.time != time)) continue;
    if (SavedLine(s, s.View(i)) == line) return static_cast<int>(i);
  }
  return -1;
}

// Where an entry coming back goes: after the entry it followed in the saved order, else
// where a date sort puts it.
std::size_t PlaceOf(const Session& s, const Entry& e, const std::optional<std::string>& follows) {
  const auto& list = s.EntryList;
  if (follows) {
    if (follows->empty()) return 0;
    if (const int before = FindLine(s, *follows); before >= 0) return At(before) + 1;
  }
  if (!InDateOrder(list)) return list.size();
  return static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), e, DateBefore) - list.begin());
}

// Takes the entry of line `out` (none when empty) out and puts the entry of line `in` (none
// when empty) in, marked; false, and nothing changed, when `out` is not there.
bool SwapLines(Session& s, const std::string& out, const std::string& in,
               const std::optional<std::string>& follows) {
  int taken = -1;
  if (!out.empty() && (taken = FindLine(s, out)) < 0) return false;
  if (taken >= 0) s.EntryList.erase(s.EntryList.begin() + taken);
  if (!in.empty()) {
    Entry e = ReadLogLine(s, in);
    e.mark = kMarkSelect;
    const std::size_t at = PlaceOf(s, e, follows);
    s.EntryList.insert(s.EntryList.begin() + static_cast<std::ptrdiff_t>(at), e);
  }
  s.RecomputeTagIntervals = true;
  return true;
}

// The step's tag record made to fit the entries of s as they are now; none when a touched
// entry is not there. Only a name that is no tag of the log is registered, by the caller.
// moved: the touched entries are no longer where the record had them.
std::optional<TagChange> FittingRecord(const Session& s, const UndoStep& step, bool& moved) {
  const EntryStore& list = s.EntryList;
  if (step.hashes.size() != static_cast<std::size_t>(step.tag.touched)) return std::nullopt;
  const EntryHasher hash(s, step.tag.name);
  std::size_t k = 0;
  moved = !VisitTouched(step.tag, [&](int index) {
    return At(index) < list.size() && hash(list.View(At(index))) == step.hashes[k++];
  });
  std::vector<int> at;
  if (moved) {
    std::unordered_multimap<std::uint64_t, int> byHash;
    byHash.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) byHash.emplace(hash(list.View(i)), static_cast<int>(i));
    at.reserve(step.hashes.size());
    for (const std::uint64_t h : step.hashes) {
      const auto found = byHash.find(h);
      if (found == byHash.end()) return std::nullopt;
      at.push_back(found->second);
      byHash.erase(found);  // two touched entries that read alike are two entries
    }
  }
  const auto known = s.TagMap.find(step.tag.name);
  const bool newName = known == s.TagMap.end() || known->second == 0;
  const int tag = newName ? static_cast<int>(s.TagNames.size()) : known->second;
  if (!moved && tag == step.tag.tag && newName == step.tag.newName) return step.tag;
  if (!moved) at = TouchedEntries(step.tag);
  return MovedTagChange(step.tag, at, tag, newName);
}

void TakeRecord(const Session& s, UndoStep& step, TagChange record) {
  step.tag = std::move(record);
  step.hashes.clear();
  step.hashes.reserve(static_cast<std::size_t>(step.tag.touched));
  const EntryHasher hash(s, step.tag.name);
  VisitTouched(step.tag, [&](int index) {
    step.hashes.push_back(hash(s.View(At(index))));
    return true;
  });
}

// The hashes leave the step's tag out, so they hold on both sides: only a record that
// moved needs them anew.
void Keep(const Session& s, UndoStep& step, TagChange record, bool moved) {
  if (moved)
    TakeRecord(s, step, std::move(record));
  else
    step.tag = std::move(record);
}

void MarkFirstTouched(Session& s, const TagChange& record) {
  VisitTouched(record, [&](int index) {
    s.EntryList[At(index)].mark = kMarkSelect;
    return false;
  });
}

bool UndoTag(Session& s, UndoStep& step) {
  bool moved = false;
  std::optional<TagChange> record = FittingRecord(s, step, moved);
  if (!record) return false;
  // Taking a tag off every entry and a reload since can leave the log without its name.
  const bool registered = record->newName;
  if (registered) {
    s.FindOrAddTag(record->name);
    record->newName = false;
  }
  if (!RevertChange(s, Change{ChangeKind::Tag, {}, *record})) {
    if (registered) {
      s.TagMap.erase(record->name);
      s.TagNames.pop_back();
    }
    return false;
  }
  Keep(s, step, std::move(*record), moved);
  MarkFirstTouched(s, step.tag);
  return true;
}

bool RedoTag(Session& s, UndoStep& step) {
  bool moved = false;
  std::optional<TagChange> record = FittingRecord(s, step, moved);
  if (!record || !ApplyChange(s, Change{ChangeKind::Tag, {}, *record})) return false;
  record->newName = false;
  Keep(s, step, std::move(*record), moved);
  MarkFirstTouched(s, step.tag);
  return true;
}

// A merge's line edits, or (back) those that take it back.
std::vector<LineChange> MergeEdits(const UndoStep& step, bool back) {
  std::vector<LineChange> edits = step.lines;
  if (back)
    for (LineChange& e : edits) std::swap(e.oldLine, e.newLine);
  return edits;
}

// All or nothing: every line the merge (or its undo) takes out must be in s.
bool TakeMergeLines(Session& s, const UndoStep& step, bool back) {
  std::vector<LineChange> edits = MergeEdits(step, back);
  std::unordered_map<std::string, int> needed;
  for (const LineChange& e : edits)
    if (!e.oldLine.empty()) ++needed[e.oldLine];
  std::size_t missing = needed.size();
  for (std::size_t i = 0; i < s.EntryList.size() && missing > 0; ++i) {
    const auto it = needed.find(SavedLine(s, s.View(i)));
    if (it != needed.end() && it->second > 0 && --it->second == 0) --missing;
  }
  if (missing > 0) return false;
  return ApplyLineChanges(s, edits, true) == 0;
}

// The line edits of the step just taken back (undone) or made again, off s as it is now.
std::vector<LineChange> EditsOfStep(const Session& s, const UndoStep& step, bool undone) {
  if (step.merge) return MergeEdits(step, undone);
  if (step.kind != ChangeKind::Tag) {
    if (undone) return {{step.after, step.before}};
    return {{step.before, step.after}};
  }
  if (!undone) return LineChangesOf(s, Change{ChangeKind::Tag, {}, step.tag});
  std::vector<LineChange> edits;
  edits.reserve(static_cast<std::size_t>(step.tag.touched));
  for (const int index : TouchedEntries(step.tag)) {
    Entry placed = s.EntryList.Get(At(index));
    PlaceTag(placed, step.tag.tag, step.tag.position);
    edits.push_back({SavedLine(s, placed), SavedLine(s, s.View(At(index)))});
  }
  return edits;
}

// All entries, sorted when sort (else the caller sorted them), the marked entry selected.
ViewChange AllEntries(Session& s, Result saved, bool merged, bool sort) {
  ViewChange v = BackToAllEntries(s, std::move(saved), sort);
  v.merged = merged;
  return v;
}

void ClearMarks(Session& s) {
  for (EntryRecord& e : s.EntryList) e.mark = kMarkNone;
}

StepOutcome TakeStep(Session& s, UndoStep& step, bool undo) {
  StepOutcome out;
  s.RefreshToday();
  ClearMarks(s);
  // Sorted first: the step then fits the order it is saved in, and nothing moves before the save.
  ResetViewState(s);
  SortByDate(s);
  if (!(undo ? UndoInMemory(s, step) : RedoInMemory(s, step))) {
    out.lost = true;
    out.view = AllEntries(s, Result::NotFound(s.CurrentFile, 1), false, false);
    return out;
  }
  step.done = !undo;
  if (step.kind != ChangeKind::Tag) SortByDate(s);  // an entry placed by a line that moved
  SavedChange saved = SaveTakenBack(s, [&] { return EditsOfStep(s, step, undo); });
  if (!saved.written) {
    // The file keeps the change as it was: so does the session.
    ClearMarks(s);
    if (undo ? RedoInMemory(s, step) : UndoInMemory(s, step)) step.done = undo;
    out.view = AllEntries(s, std::move(saved.result), saved.merged, true);
    return out;
  }
  // A merge that could not find the step's entries in the new file leaves the history behind.
  out.lost = saved.merged && saved.result.Has(Problem::Kind::NotFound);
  out.done = true;
  out.view = AllEntries(s, std::move(saved.result), saved.merged, saved.merged);
  return out;
}

}  // namespace

std::optional<std::string> LineBeforeEntry(const Session& s, int index) {
  const auto& list = s.EntryList;
  if (index < 0 || At(index) >= list.size() || !InDateOrder(list)) return std::nullopt;
  if (index == 0) return std::string();
  return SavedLine(s, list.View(At(index) - 1));
}

UndoStep StepBefore(const Session& s, ChangeKind kind, int index) {
  UndoStep step;
  step.kind = kind;
  if (index >= 0 && At(index) < s.EntryList.size()) {
    const EntryView e = s.View(At(index));
    step.before = SavedLine(s, e);
    step.beforeFollows = LineBeforeEntry(s, index);
    step.what = std::string(KindName(kind)) + " " + Quoted(e.subject);
  }
  return step;
}

void StepApplied(const Session& s, UndoStep& step, const Change& applied) {
  if (applied.kind == ChangeKind::Tag) {
    step.kind = ChangeKind::Tag;
    step.tag = applied.tag;
    step.tag.newName = false;  // registered now; a name found missing later is registered again
    TakeRecord(s, step, step.tag);
    step.what = TagStepName(step.tag);
    return;
  }
  const EntryChange& e = applied.entry;
  if (e.to >= 0) step.after = SavedLine(s, e.after);
  if (step.what.empty()) step.what = std::string(KindName(applied.kind)) + " " + Quoted(e.after.subject);
}

void StepRefreshed(const Session& s, UndoStep& step, int row) {
  if (step.kind == ChangeKind::Tag || step.after.empty()) return;
  if (row < 0 || At(row) >= s.EntryList.size() || SavedLine(s, s.View(At(row))) != step.after) return;
  step.afterFollows = LineBeforeEntry(s, row);
}

UndoStep MergeStep(std::vector<LineChange> lines, std::string what) {
  UndoStep step;
  step.merge = true;
  step.lines = std::move(lines);
  step.what = std::move(what);
  return step;
}

bool UndoInMemory(Session& s, UndoStep& step) {
  if (step.merge) return TakeMergeLines(s, step, true);
  if (step.kind == ChangeKind::Tag) return UndoTag(s, step);
  return SwapLines(s, step.after, step.before, step.beforeFollows);
}

bool RedoInMemory(Session& s, UndoStep& step) {
  if (step.merge) return TakeMergeLines(s, step, false);
  if (step.kind == ChangeKind::Tag) return RedoTag(s, step);
  return SwapLines(s, step.before, step.after, step.afterFollows);
}

std::size_t StepsThatApply(const Session& s, std::vector<UndoStep> steps, bool undo) {
  Session scratch;
  scratch.EntryList = s.EntryList;
  scratch.TagNames = s.TagNames;
  scratch.TagMap = s.TagMap;
  std::size_t fit = 0;
  if (undo) {
    for (auto step = steps.rbegin(); step != steps.rend() && UndoInMemory(scratch, *step); ++step) ++fit;
  } else {
    for (auto step = steps.begin(); step != steps.end() && RedoInMemory(scratch, *step); ++step) ++fit;
  }
  return fit;
}

StepOutcome UndoChange(Session& s, UndoStep& step) { return TakeStep(s, step, true); }
StepOutcome RedoChange(Session& s, UndoStep& step) { return TakeStep(s, step, false); }

}  // namespace brivo
