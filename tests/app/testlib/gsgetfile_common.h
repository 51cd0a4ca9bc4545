// SPDX-License-Identifier: MIT
// Shared by the stand-in file-dialog libraries the tests build.
#pragma once

#include <cstring>

#include "app/qt/services.h"

#ifdef _WIN32
#define GSGETFILE_EXPORT extern "C" __declspec(dllexport)
#else
#define GSGETFILE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace gsgetfile {

// True when the record is shaped as the program promises: size, 260-character buffer, filters.
inline bool RecordIsSound(const brivo::FileNameRecord* r, const char16_t* firstFilter) {
  if (!r || r->lStructSize != sizeof(brivo::FileNameRecord) || r->nMaxFile != 260 || !r->lpstrFile ||
      !r->lpstrFilter)
    return false;
  const char16_t* f = r->lpstrFilter;
  for (; *firstFilter; ++f, ++firstFilter)
    if (*f != *firstFilter) return false;
  return *f == u'\0';
}

inline void Put(brivo::FileNameRecord* r, const char16_t* path) {
  std::size_t n = 0;
  while (path[n] && n + 1 < r->nMaxFile) {
    r->lpstrFile[n] = path[n];
    ++n;
  }
  r->lpstrFile[n] = u'\0';
}

// Appends text to what the buffer already holds.
inline void Append(brivo::FileNameRecord* r, const char16_t* text) {
  std::size_t n = 0;
  while (r->lpstrFile[n]) ++n;
  for (; *text && n + 1 < r->nMaxFile; ++text, ++n) r->lpstrFile[n] = *text;
  r->lpstrFile[n] = u'\0';
}

}  // namespace gsgetfile
