// SPDX-License-Identifier: MIT
// The import of one line of text as a log entry: the window's Paste and brivo-cli's add.
#pragma once

#include <string_view>

#include "core/base/result.h"

namespace brivo {

struct Change;
struct Session;

// A date token of more bytes is rejected rather than cut: a cut date could be a different one.
inline constexpr int kPasteDateMaxBytes = 31;

// Reads the whole first line of text (which ends at a NUL) as TAB-separated tokens (runs of TABs are one
// separator): a valid date, a subject, a number, then tag names. Succeeds iff all three were there and the
// date was valid; then the entry, with mark 1 and each tag once, goes into EntryList as
// one Import change (where the refresh's date sort puts it, at the end when EntryList is
// not in date order), handed back in `applied` when given, and new tag names are
// registered. Otherwise nothing changes and it fails with LineRefused and why. Refused in
// the Next view.
Result ImportLine(Session& s, std::string_view text, Change* applied = nullptr);

}  // namespace brivo
