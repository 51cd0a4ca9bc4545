// SPDX-License-Identifier: MIT
// A file-dialog library with both exports: Open answers a fixed path, Save As the path it
// was given with ".lib" appended. A record not shaped as promised is answered with cancel.
#include "gsgetfile_common.h"

GSGETFILE_EXPORT int gsGetOpenFileName(brivo::FileNameRecord* r) {
  if (!gsgetfile::RecordIsSound(r, u"text file (*.txt)") || r->lpstrFile[0] != u'\0') return 0;
  gsgetfile::Put(r, u"/from/library/open.txt");
  return 1;
}

GSGETFILE_EXPORT int gsGetSaveFileName(brivo::FileNameRecord* r) {
  if (!gsgetfile::RecordIsSound(r, u"Text File (*.txt)")) return 0;
  gsgetfile::Append(r, u".lib");
  return 1;
}
