// SPDX-License-Identifier: MIT
// The Next view's predicted days as an iCalendar file, for a calendar to subscribe to.
#pragma once

#include "cli/args.h"

namespace brivo {
struct Session;
}

namespace brivo::cli {

// Writes to stdout one all-day event a tag of the Next view that has a predicted day (a
// tag used once has none), with the tag's mean interval in its description and a UID made
// from the tag's name alone, so that a calendar updates the event instead of adding
// another. Returns the exit status; without libical in the build, says so and returns kUsage.
int RunIcs(Session& s, const CliOptions& o);

}  // namespace brivo::cli
