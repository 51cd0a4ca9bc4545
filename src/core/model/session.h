// SPDX-License-Identifier: MIT
// One open log: its entries and tag dictionary, the rows of the current view and of the
// Next view, the variables that say what the list shows, the options and the file.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/options.h"
#include "core/base/platform.h"
#include "core/base/result.h"
#include "core/file/fileaccess.h"
#include "core/model/entrystore.h"

namespace brivo {

// The reserved name of tag index 0 ("no tag"): no field of the log can hold a TAB.
inline constexpr std::string_view kNoTagName = "\t";

struct NextRow {
  int tag = 0;  // 0 is the today row
  int interval = 0;
  int day = 0;
  int count = -1;
  std::int64_t numberSum = 0;
};

// What the list shows (Session::ViewMode). Between All and Next, a view of selected
// entries; below Filter, that view is the action key's tag view. The values are ordered so.
enum class ViewKind {
  All = 0,
  ActionTag = 1,  // the action key's view of a tag's entries
  Filter = 10,
  Refined = 11,
  Reversed = 12,
  TagEdited = 13,  // entries whose tags were just changed
  NextTag = 16,    // a tag's entries, opened from the Next view
  Next = 100,      // the Next view: a row per tag, no entries
};

// True iff the list shows the Next view.
constexpr bool IsNextView(ViewKind mode) { return mode >= ViewKind::Next; }
// True iff the list shows a view of selected entries (not all of them, not the Next view).
constexpr bool IsSelectedView(ViewKind mode) { return mode > ViewKind::All && mode < ViewKind::Next; }
// True iff the list shows all entries or the action key's tag view: the views whose tag the
// action key steps on from.
constexpr bool IsActionKeyView(ViewKind mode) { return mode < ViewKind::Filter; }

// ViewTag values other than a tag index. ViewTag is also the header code of the view
// (core/headertext.h): these three show as a filtered view.
inline constexpr int kNoViewTag = 0;        // no tag: all entries, or the tag is not chosen yet
inline constexpr int kEditedViewTag = -1;   // a view whose entries' tags were changed
inline constexpr int kFilterViewTag = -10;  // a filtered or reversed view

// One change of the file's lines: the saved line oldLine leaves it and newLine comes in
// (an empty text: none; the log has no empty lines). What another copy of the file can take.
struct LineChange {
  std::string oldLine;
  std::string newLine;
};

// A hash of an entry's saved line (two independent 64-bit halves): how a line kept as it
// was read is found again for its entry.
struct LineKey {
  std::uint64_t a = 0, b = 0;
  auto operator<=>(const LineKey&) const = default;
};

// Where the file read differs from the form a save gives every line, so that a save writes
// what the user did not change back as it was read: its line ends, a BOM, a last line without
// a line end, each line whose bytes are not its entry's saved line, and the order of lines of
// a file that is not in date order. Empty for a file in Brivo's own form.
struct FileForm {
  struct Kept {
    LineKey key;         // of the saved line of the entry the line reads as
    std::size_t at = 0;  // its bytes in keptBytes: the line without its subject, then its own line end
    std::uint32_t size = 0;
    std::uint32_t subjectAt = 0;  // where in the line its entry's subject goes
    std::uint8_t end = 0;  // of them, the line end's: 2 CR LF, 1 LF or a CR at the end of the file, 0 none
    std::uint32_t occurrence = 0;  // of the lines of its key in the file, the how-manieth (from 0)
  };
  bool lineFeed = false;    // lines end in LF alone
  bool bom = false;         // it began with a UTF-8 BOM
  bool lastLineEnd = true;  // its last line ended with a line end
  std::string keptBytes;
  std::vector<Kept> kept;      // by key; lines of one key in file order
  std::vector<LineKey> order;  // every line's key in file order; empty when it was in date order (or long)

  bool Plain() const { return !lineFeed && !bom && lastLineEnd && kept.empty() && order.empty(); }
};

// What a session knows of the file it writes, CurrentFile.
struct LogFileState {
  FileIdentity identity;  // the version loaded or last saved; exists false: none yet
  bool writable = true;   // false: not read (a failed load) or not a log; a change needs Save As
  bool notALog = false;   // most of its lines have no date: opened, never written
  bool backedUp = false;  // a backup of the log kept this session
  int lines = 0;          // non-empty lines of the last load
  int lossyLines = 0;     // of them, read with a fallback date or a cut number
  int undatedLines = 0;   // of them, with no date of any form
  std::vector<QuotedLine> lossyQuotes;  // the first few lossy or undated lines, as the warning names them
  FileForm form;                        // how its lines were written, where not as a save writes them
  // The file (at identity) holds exactly the writer's lines of the first writtenEntries
  // entries, as they stood at EntryList revision writtenRevision: entries added after them
  // are saved by appending their lines. dateOrdered: and those lines are in date order.
  bool writtenForm = false;
  bool dateOrdered = false;
  std::size_t writtenEntries = 0;
  std::uint64_t writtenRevision = 0;
  std::vector<LineChange> unsaved;  // changes the file does not have yet: a save failed
  std::shared_ptr<LogLock> lock;    // held across a whole command (brivo-cli add), else none
  int lockWaitMs = kLogLockWaitMs;  // how long a save waits for another writer; kept by a load
};

struct Session {
  EntryStore EntryList;
  std::vector<std::string> TagNames;
  std::map<std::string, int, std::less<>> TagMap;
  std::vector<int> ViewIndex;  // entry indexes of the view's rows, ascending
  std::vector<NextRow> NextList;

  ViewKind ViewMode = ViewKind::All;
  int ViewTag = kNoViewTag;
  int ViewAnchor = -1;
  int TagCursor = 0;
  int ViewCount = 0;
  std::int64_t ViewSum = 0;
  int ViewAverage = 0;
  bool RecomputeTagIntervals = false;
  int Today = 0;
  SystemTime Now;

  // Sort state; never saved.
  int SortColumn = 1;
  int SortState[5] = {0, 0, 0, 0, 0};  // per list column 1..4; 1 = next sort descending
  int IntervalsShown = 1;

  Options options;
  std::string CurrentFile;  // path of the log in use, UTF-8
  LogFileState file;
  // The clock and settings key the session runs on, owned by the program (or the test);
  // none: the system clock and no settings key.
  const Platform* platform = nullptr;

  Session();  // empty, with the reserved name at tag index 0

  void AppendEntry(const Entry& entry) { EntryList.push_back(entry); }
  // Entry i's subject and tags, as EntryStore gives them.
  std::string_view Subject(std::size_t i) const { return EntryList.Subject(i); }
  std::span<const int> Tags(std::size_t i) const { return EntryList.Tags(i); }
  EntryView View(std::size_t i) const { return EntryList.View(i); }
  // Later entries move up by one; callers fix ViewIndex.
  void EraseEntry(int index);
  // Empties entries and tags, leaving only the reserved name at index 0.
  void ClearLog();
  // Index of a non-empty name, registering it when new.
  int FindOrAddTag(std::string_view name);
  // List rows: the Next list, or the view's (or all) entries plus the end row.
  int RowCount() const;
  // Entry index a row of an entry view shows; -1 for the end row or a row past it.
  int EntryOfRow(int row) const;
  // True when row is the end row of the current entry view.
  bool IsEndRow(int row) const;
  // Number of data rows of the current entry view (the end row's index).
  int ViewRowCount() const;
  // Reads the platform's local clock into Now and Today.
  void RefreshToday();
};

}  // namespace brivo
