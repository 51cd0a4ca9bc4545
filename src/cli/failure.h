// SPDX-License-Identifier: MIT
// How brivo-cli says that a command failed: on stderr, with the exit status of bad input.
#pragma once

#include <string>

namespace brivo {
struct Result;
}  // namespace brivo

namespace brivo::cli {

// Prints "brivo-cli: why" on stderr and returns kBadInput.
int Fail(const std::string& why);
// Says on stderr what a failed step reported.
void Report(const Result& r);

}  // namespace brivo::cli
