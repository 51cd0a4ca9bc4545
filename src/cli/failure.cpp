// SPDX-License-Identifier: MIT
#include "cli/failure.h"

#include <cstdio>

#include "cli/commandtable.h"
#include "core/base/result.h"

namespace brivo::cli {

int Fail(const std::string& why) {
  std::fprintf(stderr, "brivo-cli: %s\n", why.c_str());
  return kBadInput;
}

void Report(const Result& r) {
  for (const Problem& p : r.problems) {
    Result one;
    one.problems.push_back(p);
    // The core's text names the error's meaning beside its number.
    const std::string text = CliText(one);
    std::fputs(text.c_str(), stderr);
  }
}

}  // namespace brivo::cli
