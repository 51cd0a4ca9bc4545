// SPDX-License-Identifier: MIT
// The Next view: for every tag in use, the day it is next due, around a row for today.
#pragma once

#include "core/model/session.h"

namespace brivo {

// Rebuilds NextList for `today` (sorting EntryList by date on the way) and returns the row
// of selectTag as FindNextRow does; returns -1, leaving NextList empty, when no entry uses
// a tag that may have a row (one whose name begins with NextHeader, when that is set).
int BuildNextList(Session& s, int today, int selectTag);
// Row of the first NextList row of `tag`; else the today row (or the row count when that
// is missing too); -1 when NextList is empty.
int FindNextRow(const Session& s, int tag);
// True iff a is due strictly before b.
bool NextRowBefore(const NextRow& a, const NextRow& b);

}  // namespace brivo
