// SPDX-License-Identifier: MIT
// Helper process of the reliability tests.
//
//   brivo_saveloop loop PATH   saves log versions 0 and 1 to PATH alternately until killed;
//                              writes 'R' to stdout when it starts saving and 'S' after
//                              each save that succeeded.
//   brivo_saveloop append PATH loads PATH once, then adds entries that sort last, each
//                              saved as the window saves a change (an append), until
//                              killed: entry n of the file is "2024-03-10<TAB>line n<TAB>0";
//                              writes 'R' when it starts saving and 'S' after each save.
//   brivo_saveloop twice PATH  loads PATH, adds one entry and saves; prints "first=" (1
//                              saved, 0 failed), one "message=" line per message shown
//                              and "wait"; after a line on stdin saves again (as the next
//                              change would) and prints "second=". Nothing is printed
//                              before the first save, so that its system calls are the
//                              first of their kind. With BRIVO_FILE_LIMIT=N the first save
//                              runs under a file size limit of N bytes.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "core/base/result.h"
#include "core/log/logfile.h"
#include "core/model/changes.h"
#include "core/model/session.h"
#include "core/views.h"
#include "twologs.h"

namespace {

using namespace brivo;

void Put(char c) {
  while (::write(1, &c, 1) < 0) {
  }
}

int Loop(const std::string& path) {
  Session s;
  reliability::FillLog(s, 0);
  const Session first = s;
  reliability::FillLog(s, 1);
  const Session second = s;
  Put('R');
  for (unsigned i = 0;; ++i) {
    s = i % 2 == 0 ? first : second;
    if (SaveLogFile(s, path, false)) Put('S');
  }
}

int Append(const std::string& path) {
  Session s;
  if (!LoadLogFile(s, path)) return 3;
  Put('R');
  for (;;) {
    Entry e;
    e.date = 20240310;
    e.time = kNoTime;
    e.day = DayNumberOfKey(e.date);
    e.subject = "line " + std::to_string(s.EntryList.size());
    Change c = MakeAddChange(s, e);
    ApplyBeforeRefresh(s, c);
    if (RefreshAfterEntryChange(s, c).saved) Put('S');
  }
}

int Twice(const std::string& path) {
  Session s;
  if (!LoadLogFile(s, path)) return 3;
  testing::AddEntry(s, 20240619, "added after the last save", 7, {"child"}, 12 * 60);

  rlimit old{};
  const char* limit = std::getenv("BRIVO_FILE_LIMIT");
  if (limit) {
    std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = std::strtoul(limit, nullptr, 10);
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  const Result first = SaveLogFile(s, path, false);
  if (limit) ::setrlimit(RLIMIT_FSIZE, &old);
  std::printf("first=%d\n", first ? 1 : 0);
  for (const Message& box : Messages(first)) std::printf("message=%s\n", box.text.c_str());
  std::printf("wait\n");
  std::fflush(stdout);
  char go[8];
  if (!std::fgets(go, sizeof go, stdin)) return 4;
  std::printf("second=%d\n", SaveLogFile(s, path, false) ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "loop") == 0) return Loop(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "twice") == 0) return Twice(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "append") == 0) return Append(argv[2]);
  std::fprintf(stderr, "usage: brivo_saveloop loop|append|twice PATH\n");
  return 2;
}
