// SPDX-License-Identifier: MIT
// What the harnesses share: a scratch folder on a memory file system where there is one,
// the log as comparable text, and a check that aborts with a message.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/session.h"

namespace brivo::fuzz {

// A folder of this process's own, made once and removed at exit.
inline const std::string& Scratch() {
  static const std::string folder = [] {
    std::string pattern =
        (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/brivo-fuzz-XXXXXX");
    if (!::mkdtemp(pattern.data())) std::abort();
    static std::string removeAtExit = pattern;
    std::atexit([] { std::system(("rm -rf '" + removeAtExit + "'").c_str()); });
    return pattern;
  }();
  return folder;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    std::abort();
}

inline std::string ReadBytes(const std::string& path) {
  std::string s;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) std::abort();
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

// Every field the file holds, tags by name; with tagInterval when intervals is set.
inline std::vector<std::string> Entries(const Session& s, bool intervals) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const EntryView e = s.View(i);
    std::string line = std::to_string(e.date) + "|" + std::to_string(e.time) + "|" + std::to_string(e.day) +
                       "|" + std::string(e.subject) + "|" + std::to_string(e.number);
    if (intervals) line += "|" + std::to_string(e.tagInterval);
    for (const int t : e.tags) line += "|" + s.TagNames.at(static_cast<std::size_t>(t));
    out.push_back(line);
  }
  return out;
}

inline void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

}  // namespace brivo::fuzz
