// SPDX-License-Identifier: MIT
// The file prompts' names on Windows.
#include "app/qt/fileprompt.h"

namespace brivo {

const char* const kFileDialogLibrary = "gsgetfile.dll";
const char* const kEveryFilePattern = "*.*";

}  // namespace brivo
