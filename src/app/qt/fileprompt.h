// SPDX-License-Identifier: MIT
// The file-name prompts of Open and Save As: the optional outside library first, the
// program's own file dialog otherwise, both through the hooks in services.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/qt/services.h"

namespace brivo {

inline constexpr int kPathBufferSize = 260;  // characters of a prompt's path buffer, NUL included

// Filter lists: description and pattern pairs, each NUL-terminated, ended by an empty string.
extern const char16_t kOpenFilters[];
extern const char16_t kSaveFilters[];

// The optional outside file-dialog library, looked for only in the program's own folder
// (fileprompt_posix.cpp, fileprompt_windows.cpp).
extern const char* const kFileDialogLibrary;
// What the filters' "every file" pattern "*.*" is for the program's own dialog: on Windows
// itself, elsewhere "*" (there "*.*" would skip names without a dot).
extern const char* const kEveryFilePattern;
// Its exports; each returns nonzero when the user chose a path, left in record.lpstrFile.
using GetFileNameProc = int (*)(FileNameRecord*);
inline constexpr const char* kOpenExport = "gsGetOpenFileName";
inline constexpr const char* kSaveExport = "gsGetSaveFileName";

// Asks for a file to open, with the Open filters and an empty path. The outside library is
// loaded from the program's folder for this prompt only; without it, or without the export,
// the program's own dialog asks. The prompt opens in initialFolder when given (the open
// log's). Returns the chosen path (UTF-8); empty when cancelled.
std::string AskOpenPath(const Services& services, void* owner, std::string_view initialFolder = {});

// The file Save As is to write.
struct SavePath {
  std::string path;  // UTF-8; empty when cancelled
  // The prompt itself asked before it answered a file that is there: the program's own
  // dialog does, the outside library may not.
  bool replaceAsked = false;
};
// The same as AskOpenPath for Save As, with the Save As filters and initialPath in the
// buffer (left empty when it does not fit). A name without an extension gets the chosen
// filter's (DefaultExtension): the program's own dialog adds it, and here it is added to
// the outside library's answer.
SavePath AskSavePath(const Services& services, void* owner, std::string_view initialPath);

// The extension, without its dot, that a typed name without one gets when filter number
// index (1 the first; 0 counts as the first) is chosen: the filter's pattern when that is
// one "*.ext", empty otherwise ("*.*", several patterns, wildcards in ext).
std::u16string DefaultExtension(const char16_t* filters, std::uint32_t index);

// When the prompt did not ask already and a file (not a folder) is at target.path, asks
// whether to replace it, Cancel the default. True when the save may go on.
bool ConfirmReplace(const Services& services, const SavePath& target);

// True iff a and b are the same path or name one file that exists (links followed).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace brivo
