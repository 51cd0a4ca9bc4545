// SPDX-License-Identifier: MIT
// Another process for the Windows file tests: holds a file open with a given share mode,
// or holds the writers' lock of a log, until its standard input ends.
//   brivo_holdfile open PATH SHARE   SHARE: any of r, w, d (read, write, delete), or -
//   brivo_holdfile lock LOGPATH
#include <cstdio>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "core/file/fileaccess.h"

namespace {

std::string Utf8(const wchar_t* w) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
  return out;
}

// Says it holds the file, then waits for the end of its input.
int HoldUntilEndOfInput() {
  std::puts("held");
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 4 && argc != 3) return 2;
  const std::wstring mode = argv[1];
  if (mode == L"lock" && argc == 3) {
    brivo::LogLock lock;
    if (!brivo::LockLog(lock, Utf8(argv[2]), 0)) return 1;
    return HoldUntilEndOfInput();
  }
  if (mode != L"open" || argc != 4) return 2;
  DWORD share = 0;
  for (const wchar_t* c = argv[3]; *c; ++c)
    share |= *c == L'r'   ? FILE_SHARE_READ
             : *c == L'w' ? FILE_SHARE_WRITE
             : *c == L'd' ? FILE_SHARE_DELETE
                          : 0;
  HANDLE h =
      CreateFileW(argv[2], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  const int status = HoldUntilEndOfInput();
  CloseHandle(h);
  return status;
}
