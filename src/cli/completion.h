// SPDX-License-Identifier: MIT
// The shells' completion scripts for brivo-cli, written from its own command line (the
// command table and the global options), so that every option appears in each of them.
#pragma once

#include <string>

namespace brivo::cli {

// The script for shell "bash", "zsh" or "fish"; empty for another name.
std::string CompletionScript(const std::string& shell);

}  // namespace brivo::cli
