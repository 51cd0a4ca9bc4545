// SPDX-License-Identifier: MIT
// Undo and redo of changes of entries. A step finds its entries by what they hold, not by
// where they stood, so that it still applies after a column sort, a reload or another
// program's change; where the list is in the order it is saved in, a step also knows the
// line an entry came after, so that taking a change back gives the same file again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/changes.h"
#include "core/model/session.h"
#include "core/views.h"

namespace brivo {

struct UndoStep {
  ChangeKind kind = ChangeKind::Add;
  std::string what;  // "Delete 'Dentist'", "tag 'Health' on 312 entries"

  // Every kind but Tag: the entry's line before the change (empty for an add) and after it
  // (empty for a delete); each with the line of the entry before it in the saved order
  // ("" when it was first), when that order was known.
  std::string before, after;
  std::optional<std::string> beforeFollows, afterFollows;

  // Tag: the record, as it fits the entries of the side the step is on, and a hash of each
  // touched entry there, in the record's order.
  TagChange tag;
  std::vector<std::uint64_t> hashes;
  bool done = true;  // which side: after the change (true) or before it

  // A merge of sync conflict copies (whatever kind says): the lines it took out and put in.
  bool merge = false;
  std::vector<LineChange> lines;
};

// The step of a merge of sync conflict copies that made these line edits.
UndoStep MergeStep(std::vector<LineChange> lines, std::string what);

// The line before EntryList[index] when the list is in the order it is saved in (date
// order): "" for the first entry; none otherwise.
std::optional<std::string> LineBeforeEntry(const Session& s, int index);

// A step is made in up to three moments of its change, as the lines and the tag indexes
// of each moment are only valid then (a save onto a file another program changed brings
// that file's tag names):
// before the change, with the entry it will replace or erase (-1 for the kinds that add or
// Tag);
UndoStep StepBefore(const Session& s, ChangeKind kind, int index);
// right after it was applied, before any sort or save;
void StepApplied(const Session& s, UndoStep& step, const Change& applied);
// after the refresh that saved it, with the row of all entries that shows its entry.
void StepRefreshed(const Session& s, UndoStep& step, int row);

// Takes the step back (UndoStep) or makes it again (RedoStep) in memory only: false, and
// nothing changed, when its entries are not all there. The entry the step touched is
// marked kMarkSelect.
bool UndoInMemory(Session& s, UndoStep& step);
bool RedoInMemory(Session& s, UndoStep& step);

// How many of steps still find their entries in s, one after the other: taken back from
// the last (undo) or made again from the first. s itself is left alone.
std::size_t StepsThatApply(const Session& s, std::vector<UndoStep> steps, bool undo);

struct StepOutcome {
  bool done = false;  // the file holds the log with the step taken back (or made again)
  bool lost = false;  // the step's entries are gone: it and the steps behind it no longer apply
  ViewChange view;    // all entries, the step's entry selected; saved says what went wrong
};
// Undo or redo as a change: in memory, then saved under the writers' lock (onto the new
// version when another program changed the file), back to all entries with the touched
// entry selected, or the end row when the step removed it. A save that fails leaves the
// session as it was before, and says why.
StepOutcome UndoChange(Session& s, UndoStep& step);
StepOutcome RedoChange(Session& s, UndoStep& step);

}  // namespace brivo
