// SPDX-License-Identifier: MIT
// The Next view's predicted days as an iCalendar file, for a calendar to subscribe to.
#pragma once

#include <string>
#include <string_view>

#include "cli/args.h"

namespace brivo {
struct Session;
}

namespace brivo::cli {

// Writes to stdout (or --output FILE, by temp and rename) one all-day event a tag of the
// Next view that has a predicted day (a tag used once has none), with the tag's mean
// interval in its description and a UID made from the tag's name alone, so that a calendar
// updates the event instead of adding another. A tag due or overdue is on today, saying so;
// one with a due window still ahead spans it. --alarm adds a display alarm to each event.
// Returns the exit status; without libical in the build, says so and returns kUsage.
int RunIcs(Session& s, const CliOptions& o);

// text as RFC 5545 TEXT takes it: ill-formed UTF-8 becomes U+FFFD, control characters
// other than the tab are dropped.
std::string IcsText(std::string_view text);

}  // namespace brivo::cli
