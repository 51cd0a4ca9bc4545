// SPDX-License-Identifier: MIT
// Planted in the working directory and on the library path: the program must never load
// it. If it is loaded anyway, its answers name it.
#include "gsgetfile_common.h"

GSGETFILE_EXPORT int gsGetOpenFileName(brivo::FileNameRecord* r) {
  gsgetfile::Put(r, u"/DECOY/open.txt");
  return 1;
}

GSGETFILE_EXPORT int gsGetSaveFileName(brivo::FileNameRecord* r) {
  gsgetfile::Put(r, u"/DECOY/save.txt");
  return 1;
}
