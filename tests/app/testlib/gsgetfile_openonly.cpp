// SPDX-License-Identifier: MIT
// A file-dialog library that lacks the Save As export.
#include "gsgetfile_common.h"

GSGETFILE_EXPORT int gsGetOpenFileName(brivo::FileNameRecord* r) {
  if (!gsgetfile::RecordIsSound(r, u"text file (*.txt)")) return 0;
  gsgetfile::Put(r, u"/from/openonly.txt");
  return 1;
}
