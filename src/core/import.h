// The clipboard import: the first line of the clipboard's text, read as a log line.
#pragma once

namespace brivo {

struct Session;

// Only this many characters (Unicode code points) of the clipboard text count.
inline constexpr int kPasteMaxChars = 2047;
// A date token of more bytes is rejected rather than cut: a cut date could be a different one.
inline constexpr int kPasteDateMaxBytes = 31;

// Reads the first line of the clipboard text as TAB-separated tokens (runs of TABs are one
// separator): a valid date, a subject, a number, then tag names. Returns true iff all three
// were there and the date was valid; then the entry, with mark 1 and each tag once, is
// appended to EntryList and new tag names are registered. Otherwise nothing changes.
// Refused in the Next view.
bool PasteEntry(Session& s);

}  // namespace brivo
