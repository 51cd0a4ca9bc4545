// SPDX-License-Identifier: MIT
// The file prompts' names on Linux.
#include "app/qt/fileprompt.h"

namespace brivo {

const char* const kFileDialogLibrary = "libgsgetfile.so";
const char* const kEveryFilePattern = "*";

}  // namespace brivo
