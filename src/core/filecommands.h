// The Open and Save As commands and their file-name prompts.
#pragma once

#include <string>
#include <string_view>

#include "core/services.h"

namespace brivo {

struct Session;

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

inline constexpr const char* kFileSaveError = "File Save Error.";
inline constexpr const char* kLoadSavedConfirm = "Load Saved File to Home. OK?";  // string 40027

// Asks for a file to open, with the Open filters and an empty path. The outside library is
// loaded from the program's folder for this prompt only; without it, or without the export,
// the program's own dialog asks. Returns the chosen path (UTF-8); empty when cancelled.
std::string AskOpenPath(void* owner);
// The same for Save As, with the Save As filters and initialPath in the buffer (left empty
// when it does not fit).
std::string AskSavePath(void* owner, std::string_view initialPath);

// Returns true iff a file was chosen and loaded; CurrentFile then names it.
bool OpenCommand(Session& s, void* owner);
// Writes the rows on show to a chosen file and asks whether to switch to it. Returns true
// iff the file was written and the user agreed; CurrentFile then names it. Refused in the
// Next view.
bool SaveAsCommand(Session& s, void* owner);

// After OpenCommand, or SaveAsCommand (fromSaveAs: CurrentFile is read first) answered
// true: stores "OpenFile", refreshes Today and sorts by date. Returns false, changing
// nothing, iff the saved file could not be read back; the shell then resets the view.
bool FinishFileSwitch(Session& s, bool fromSaveAs);

}  // namespace brivo
