// The file-name prompts of Open and Save As: the optional outside library first, the
// program's own file dialog otherwise, both through the hooks in services.
#pragma once

#include <string>
#include <string_view>

#include "core/services.h"

namespace brivo {

inline constexpr int kPathBufferSize = 260;  // characters of a prompt's path buffer, NUL included

// Filter lists: description and pattern pairs, each NUL-terminated, ended by an empty string.
extern const char16_t kOpenFilters[];
extern const char16_t kSaveFilters[];

// The optional outside file-dialog library, looked for only in the program's own folder.
#ifdef _WIN32
inline constexpr const char* kFileDialogLibrary = "gsgetfile.dll";
#else
inline constexpr const char* kFileDialogLibrary = "libgsgetfile.so";
#endif
// Its exports; each returns nonzero when the user chose a path, left in record.lpstrFile.
using GetFileNameProc = int (*)(FileNameRecord*);
inline constexpr const char* kOpenExport = "gsGetOpenFileName";
inline constexpr const char* kSaveExport = "gsGetSaveFileName";

// Asks for a file to open, with the Open filters and an empty path. The outside library is
// loaded from the program's folder for this prompt only; without it, or without the export,
// the program's own dialog asks. Returns the chosen path (UTF-8); empty when cancelled.
std::string AskOpenPath(void* owner);
// The same for Save As, with the Save As filters and initialPath in the buffer (left empty
// when it does not fit).
std::string AskSavePath(void* owner, std::string_view initialPath);

}  // namespace brivo
