// SPDX-License-Identifier: MIT
// The ics command of a build without libical.
#include <cstdio>

#include "cli/commands.h"
#include "cli/ics.h"

namespace brivo::cli {

int RunIcs(Session&, const CliOptions&) {
  std::fputs("brivo-cli: this brivo-cli was built without iCalendar support (libical)\n", stderr);
  return kUsage;
}

}  // namespace brivo::cli
