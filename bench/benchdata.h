// SPDX-License-Identifier: MIT
// Where the benchmarks find the logs bench/makedata writes.
#pragma once

#include <cstdlib>
#include <string>

namespace brivo::bench {

// The folder of the generated logs: $BRIVO_BENCH_DATA, else the source tree's bench/data.
inline std::string DataDir() {
  const char* dir = std::getenv("BRIVO_BENCH_DATA");
  return dir && *dir ? dir : BRIVO_BENCH_DATA_DIR;
}

// A generated log by its name ("10k", "100k", "1m", "1m-shuffled").
inline std::string DataFile(const std::string& name) { return DataDir() + "/log-" + name + ".txt"; }

}  // namespace brivo::bench
