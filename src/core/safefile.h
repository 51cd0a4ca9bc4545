// Replacing a file so that a crash at any moment leaves either the old or the new
// complete file: the bytes go to a temporary file beside the target, which is flushed to
// disk and then renamed over the target.
#pragma once

#include <string>
#include <string_view>

namespace brivo {

// One replacement in progress. Destroying it before CommitSafeFile discards it.
struct SafeFile {
  std::string target;  // the file replaced: the path with symbolic links resolved
  std::string temp;    // the temporary file; empty when none exists
  int error = 0;       // errno (GetLastError on Windows) of the first failure; 0 while none
#ifdef _WIN32
  void* handle = nullptr;
#else
  int fd = -1;
#endif

  SafeFile() = default;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  ~SafeFile();
};

// The file that path names once its symbolic links are followed (it need not exist yet):
// what a save replaces and a load reads. Fails with error set when a link may not be
// followed or the chain of links does not end.
bool ResolveLogPath(const std::string& path, std::string& target, int& error);

// Starts replacing path. A symbolic link is followed and its final target replaced. Fails
// with EACCES (ERROR_ACCESS_DENIED) when the existing file, or the folder, may not be
// written; also when running as root and the file or folder has no write permission bit
// at all. Returns false with error set, leaving no temporary file, on any failure.
bool OpenSafeFile(SafeFile& f, const std::string& path);

// Appends bytes to the temporary file, retrying short and interrupted writes. Returns
// false with error set on failure; the replacement must then be discarded.
bool WriteSafeFile(SafeFile& f, std::string_view bytes);

// Flushes the temporary file, gives it the old file's permissions (mode and, where allowed,
// owner; a new file gets the default mode), renames it over the target and flushes the
// folder. Returns true iff every step succeeded. When a step before the rename fails the
// temporary file is removed and the target is untouched; when only the final flush of the
// folder fails the target already holds the new contents. After the rename, temporary files
// of the same target left by saves that died (no live process holds them) are removed.
bool CommitSafeFile(SafeFile& f);

// Removes the temporary file; the target stays as it was.
void DiscardSafeFile(SafeFile& f);

}  // namespace brivo
