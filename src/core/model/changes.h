// SPDX-License-Identifier: MIT
// Every change of entries as a record the core can apply to a session and revert: the
// window's undo stack holds them, a file that changed on disk can take one again.
//
// A record names entries by their positions in EntryList when it was made. It fits that
// order only: a column sort (or any other reorder) between making a record and applying or
// reverting it invalidates the positions, and ApplyChange and RevertChange then refuse it
// whenever the entries at those positions are not the recorded ones.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/session.h"
#include "core/model/tagplacing.h"

namespace brivo {

enum class ChangeKind {
  Add,        // the entry editor's new entry
  Duplicate,  // the entry editor's copy of an entry
  Import,     // the clipboard's entry
  Edit,       // one entry replaced
  Delete,     // one entry erased
  Tag,        // one tag put on, or taken off, the entries of a view
};

// One entry out, one in, or one replaced: `before` leaves position `from` (none when from
// is -1), then `after` goes in at position `to` of the list without it (none when to is -1).
// An entry that moves keeps EntryList in date order when it was in date order.
// Names `after` holds that the log did not know when the change was made are registered
// by the change, in order, as tags newTagsFrom, newTagsFrom + 1, ...
struct EntryChange {
  int from = -1;
  Entry before;
  int to = -1;
  Entry after;
  int newTagsFrom = 0;  // TagNames.size() when made
  std::vector<std::string> newTags;
};

// Where a touched entry's tag stood before the change.
inline constexpr std::uint8_t kTagWasAbsent = 0;
inline constexpr std::uint8_t kTagWasAtMost = 254;  // 1..254: at tags[value - 1]
inline constexpr std::uint8_t kTagWasListed = 255;  // the whole list is in `listed`

// PlaceTag(tag, position) on the entries it changes; the entries it leaves as they are
// are not recorded. Each touched entry takes about two bytes: the gap from the previous
// touched index as a base-128 number, then where the tag was (a kTagWas value); its tags
// after are PlaceTag's. Only a list PlaceTag cannot undo from that byte (the tag in it
// twice, or beyond place 254) is copied whole, in `listed`, in entry order.
struct TagChange {
  int tag = 0;
  std::string name;      // the tag's name
  bool newName = false;  // the change registers name as tag (then the last index)
  int position = kTagRemove;
  int touched = 0;  // entries in `steps`
  std::vector<std::uint8_t> steps;
  std::vector<TagIndexes> listed;
};

struct Change {
  ChangeKind kind = ChangeKind::Add;
  EntryChange entry;  // every kind but Tag
  TagChange tag;      // Tag only
};

// Session::FindOrAddTag for the entry of a change being made, leaving the session alone:
// a name the log does not know yet answers the index it takes once the change registers
// it, and goes into newTags on first use. 0 for an empty name; never kNoTagName.
int FindOrAddTag(const Session& s, std::vector<std::string>& newTags, std::string_view name);
// The index of a name the log or newTags holds; 0 for any other.
int KnownTag(const Session& s, const std::vector<std::string>& newTags, std::string_view name);

// The record of putting `entry` into the log (kind Add, Duplicate or Import): at the end,
// or where a date sort would put it when EntryList is in date order. The tags of entry are
// indexes into s.TagNames, or the change's newTags as FindOrAddTag above gave them.
Change MakeAddChange(const Session& s, Entry entry, ChangeKind kind = ChangeKind::Add,
                     std::vector<std::string> newTags = {});
// The record of erasing EntryList[index]; none for an index outside EntryList.
std::optional<Change> MakeDeleteChange(const Session& s, int index);
// The record of replacing EntryList[index] with `after`, which moves to where a date sort
// would put it when EntryList is in date order; none for an index outside EntryList.
std::optional<Change> MakeEditChange(const Session& s, int index, Entry after,
                                     std::vector<std::string> newTags = {});
// The record of ApplyTagToView(s, tag, position, name): PlaceTag on every entry of the
// view, or of the log in ViewKind::All. tag 0 means the tag named `name` (a TAB or line break
// in it read as a space), registered by the change when it is new. None when nothing would
// be done: an empty view or log, an empty name, removal of a name that is no tag, a tag
// outside TagNames.
std::optional<Change> MakeTagChange(const Session& s, int tag, int position, std::string_view name);

// Gives the state after the change on the state the record was made on; RevertChange gives
// back that state: the same entries in the same order, field for field, and the same tag
// names. Both keep ViewIndex and ViewAnchor on the same entries (an entry that leaves the
// log leaves them, one that comes in is not in the view), set RecomputeTagIntervals, and
// leave the rest to the caller's refresh (sort, save, intervals, totals). A tag name the
// change registered is unregistered again when it is the last name and no entry holds it,
// and stays otherwise (no line of the file shows it); the names of an entry change go
// from the last one back.
// Each returns false and changes nothing when the session does not hold what the record
// expects: a position outside EntryList, an entry that is not the recorded one, a tag
// index outside TagNames, a name to register that the log holds elsewhere. Nothing stops
// an add from being applied twice.
bool ApplyChange(Session& s, const Change& change);
bool RevertChange(Session& s, const Change& change);
// ApplyChange and RevertChange of a Tag record.
bool ApplyTagChange(Session& s, const TagChange& change);
bool RevertTagChange(Session& s, const TagChange& change);
// ApplyChange for a command whose caller refreshes afterwards and so computes the tag
// intervals itself: RecomputeTagIntervals stays as it was.
bool ApplyBeforeRefresh(Session& s, const Change& change);

// The indexes of the entries a tag change touches, ascending.
std::vector<int> TouchedEntries(const TagChange& change);
// visit(index) for each of them, ascending, without a list of them; stops at the first
// false. False then, or when the record is broken.
bool VisitTouched(const TagChange& change, const std::function<bool(int)>& visit);

// The same tag change over entries that have moved: the k-th touched entry is now at
// index at[k] (distinct; any order), and the tag is `tag` (newName: a name the log does
// not hold yet). None when at does not hold one index per touched entry.
std::optional<TagChange> MovedTagChange(const TagChange& change, const std::vector<int>& at, int tag,
                                        bool newName);

// An entry a tag change touched and the tags it held before.
struct TouchedEntry {
  int index = 0;
  TagIndexes before;
};
// Every entry the change touched, ascending, read off the session right after the change
// was applied; empty when the session does not hold what the record says.
std::vector<TouchedEntry> TouchedBefore(const Session& after, const TagChange& change);

}  // namespace brivo
