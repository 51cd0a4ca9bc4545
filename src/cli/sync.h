// SPDX-License-Identifier: MIT
// brivo-cli beside a sync tool: the backups of the log, restoring one, and merging the
// sync tool's conflict copies.
#pragma once

#include "cli/args.h"

namespace brivo {
struct Session;
}

namespace brivo::cli {

// Merges the conflict copies of the log of s (its lock held, before the load) and says on
// stderr what came in, or why a copy stays.
void MergeBeforeWrite(Session& s);

int RunBackups(Session& s, const CliOptions& o);
int RunRestore(Session& s, const CliOptions& o);
int RunSyncMerge(Session& s, const CliOptions& o);

}  // namespace brivo::cli
