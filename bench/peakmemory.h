// SPDX-License-Identifier: MIT
// The peak resident memory of this process, as the benchmarks report it.
#pragma once

#include <fstream>
#include <string>

// Bytes, from VmHWM in /proc/self/status; -1 where there is none.
inline long long PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;  // kB
  return -1;
}
