// SPDX-License-Identifier: MIT
// The reference a load is measured against: a plain single-pass loader of the log text,
// standard library only and not used by the program. It reads 128 KiB blocks, keeps the
// subjects in one arena, the entries as 28-byte records with their tags as indexes into
// one shared array, checks the date order and sorts only when it is broken, then walks
// the entries once for the tag intervals.
//   brivo_plainload FILE                  prints the CPU seconds of the load
//   brivo_plainload --peak-memory FILE    prints the peak resident bytes after it (VmHWM)
// Fields it does not read the way the program does (other date forms, odd numbers) only
// need to cost what reading them costs: the figure is a time, not a result.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "peakmemory.h"

namespace {

struct Record {
  std::int32_t date;  // yyyymmdd
  std::int32_t day;   // days since 1970-01-01
  std::int32_t number;
  std::uint32_t subjectAt;  // offset into the arena
  std::uint32_t tagsAt;     // offset into the shared tag array
  std::uint16_t subjectSize;
  std::uint16_t tagCount;
  std::int16_t time;  // minutes of day, -1 none
  std::int16_t unused;
};
static_assert(sizeof(Record) == 28);

struct Hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Log {
  std::vector<Record> records;
  std::string arena;
  std::vector<std::uint32_t> tags;
  std::vector<std::string> names;
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> byName;
  long long intervalSum = 0;  // printed nowhere; keeps the interval walk
};

std::int32_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int D2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

void ParseDate(std::string_view f, Record& r) {
  r.time = -1;
  int y = 2001, m = 1, d = 1;
  if (f.size() >= 10 && f[4] == '-' && f[7] == '-') {
    y = D2(f.data()) * 100 + D2(f.data() + 2);
    m = D2(f.data() + 5);
    d = D2(f.data() + 8);
    if (f.size() >= 16 && f[10] == 'T')
      r.time = static_cast<std::int16_t>(D2(f.data() + 11) * 60 + D2(f.data() + 14));
  } else {
    std::string text(f);
    int hh = -1, mm = -1;
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d", &y, &m, &d, &hh, &mm) >= 3 && hh >= 0)
      r.time = static_cast<std::int16_t>(hh * 60 + mm);
  }
  r.date = y * 10000 + m * 100 + d;
  r.day = DaysFromCivil(y, m, d);
}

int ParseNumber(std::string_view f) {
  int v = 0;
  bool negative = !f.empty() && f[0] == '-';
  for (std::size_t i = negative ? 1 : 0; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i)
    v = v * 10 + (f[i] - '0');
  return negative ? -v : v;
}

void Line(Log& log, const char* p, const char* end) {
  if (p == end) return;
  Record r{};
  int field = 0;
  const auto tagsAt = static_cast<std::uint32_t>(log.tags.size());
  while (true) {
    const char* stop = p;
    while (stop < end && *stop != '\t') ++stop;
    const std::string_view f(p, static_cast<std::size_t>(stop - p));
    if (field == 0) {
      ParseDate(f, r);
    } else if (field == 1) {
      r.subjectAt = static_cast<std::uint32_t>(log.arena.size());
      r.subjectSize = static_cast<std::uint16_t>(f.size());
      log.arena.append(f);
    } else if (field == 2) {
      r.number = ParseNumber(f);
    } else if (!f.empty()) {
      auto it = log.byName.find(f);
      if (it == log.byName.end()) {
        it = log.byName.emplace(std::string(f), static_cast<std::uint32_t>(log.names.size())).first;
        log.names.emplace_back(f);
      }
      log.tags.push_back(it->second);
    }
    ++field;
    if (stop == end) break;
    p = stop + 1;
  }
  r.tagsAt = tagsAt;
  r.tagCount = static_cast<std::uint16_t>(log.tags.size() - tagsAt);
  log.records.push_back(r);
}

bool Before(const Record& a, const Record& b) {
  if (a.date != b.date) return a.date < b.date;
  return a.time < b.time;  // no time (-1) first
}

bool Load(const char* path, Log& log) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  // Sized from the file: about 52 bytes a line, subjects about a third of it.
  log.records.reserve(static_cast<std::size_t>(size / 40 + 16));
  log.arena.reserve(static_cast<std::size_t>(size / 2 + 16));
  std::vector<char> buffer(std::size_t{128} << 10);
  std::size_t kept = 0;
  for (;;) {
    if (kept == buffer.size()) buffer.resize(buffer.size() * 2);
    const std::size_t got = std::fread(buffer.data() + kept, 1, buffer.size() - kept, file);
    const bool atEnd = got == 0;
    const char* p = buffer.data();
    const char* end = p + kept + got;
    for (;;) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!nl) break;
      Line(log, p, nl > p && nl[-1] == '\r' ? nl - 1 : nl);
      p = nl + 1;
    }
    if (atEnd) {
      Line(log, p, end);
      break;
    }
    kept = static_cast<std::size_t>(end - p);
    std::memmove(buffer.data(), p, kept);
  }
  std::fclose(file);
  if (!std::is_sorted(log.records.begin(), log.records.end(), Before))
    std::stable_sort(log.records.begin(), log.records.end(), Before);
  // The tag intervals: days since the last entry with the same first tag.
  std::vector<std::int32_t> last(log.names.size(), INT32_MIN);
  for (const Record& r : log.records) {
    if (r.tagCount == 0) continue;
    std::int32_t& l = last[log.tags[r.tagsAt]];
    log.intervalSum += l == INT32_MIN ? -1 : r.day - l;
    l = r.day;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool peak = argc == 3 && std::strcmp(argv[1], "--peak-memory") == 0;
  if (argc != 2 && !peak) {
    std::cerr << "usage: brivo_plainload [--peak-memory] FILE\n";
    return 2;
  }
  const std::clock_t start = std::clock();
  Log log;
  if (!Load(argv[argc - 1], log)) {
    std::cerr << "brivo_plainload: cannot open " << argv[argc - 1] << '\n';
    return 1;
  }
  if (peak) {
    std::cout << PeakResidentBytes() << '\n';
  } else {
    std::cout << static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC << '\n';
  }
  return log.intervalSum == 0x7fffffffffffffffll ? 1 : 0;
}
