// SPDX-License-Identifier: MIT
// Replacing a file so that a crash at any moment leaves either the old or the new
// complete file: the bytes go to a temporary file beside the target, which is flushed to
// disk and then renamed over the target.
#pragma once

#include <string>
#include <string_view>

#include "core/file/fileaccess.h"

namespace brivo {

// One replacement in progress. Destroying it before CommitSafeFile discards it.
struct SafeFile {
  std::string target;  // the file replaced: the path with symbolic links resolved
  std::string temp;    // the temporary file; empty when none exists
  int error = 0;       // errno (GetLastError on Windows) of the first failure; 0 while none
  // When set to a version that exists, the commit replaces only that version: on Linux it
  // swaps the new file in and looks at what came out; when that is another version (a
  // program that takes no lock replaced the file since), it swaps that back, replaces
  // nothing and sets replacedMeanwhile.
  const FileIdentity* expected = nullptr;
  bool replacedMeanwhile = false;
  // When set: the file (a name beside the target, or a path) whose access (owner where
  // allowed, mode, attributes, ACL) the new file takes, instead of the old target's; a copy
  // of a file is made so.
  std::string accessOf;
  FileIdentity written;  // after a commit: the version it put there (exists false: unknown)
#ifdef _WIN32
  void* handle = nullptr;
#else
  int fd = -1;      // the temporary file, open and locked until after the rename
  int folder = -1;  // the target's folder, opened once: every later step works inside it
#endif

  SafeFile() = default;
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;
  ~SafeFile();
};

// The file that path names once its symbolic links are followed (it need not exist yet):
// what a save replaces and a load reads. Fails with error set when the chain of links does
// not end (ELOOP), a link cannot be read, or a link may not be followed: one inside a folder
// that is sticky and writable by all is followed only when the link belongs to the effective
// user or to the folder's owner (EACCES otherwise; as the kernel's protected_symlinks, but
// for every folder of the path too, and whatever the system's setting).
// No such rule on Windows.
bool ResolveLogPath(const std::string& path, std::string& target, int& error);

// The rule for every file Brivo keeps besides the log (settings, state, locks, an export's
// output): 0 when path may be written, that is when after its links (followed as
// ResolveLogPath follows them) it names a regular file or nothing yet; else the error:
// EISDIR (ERROR_DIRECTORY) a folder, EINVAL (ERROR_INVALID_PARAMETER) any other file that is
// not a regular one (a device, a pipe, a socket), EACCES a link that ends at a file another
// user owns (it is not followed for writing, root's links included), or the error of
// resolving the links. target (when given) is the file a write replaces. Nothing is opened,
// so nothing blocks. No owner rule on Windows.
int WriteRefused(const std::string& path, std::string* target = nullptr);

// A fresh hidden name in the folder of target, of the form the clean-up of dead temporary
// files of target recognises: for a file that is made beside target and then renamed.
std::string TempNameBeside(const std::string& target);

// Starts replacing path: resolves it as ResolveLogPath does, opens the target's folder
// once and creates a temporary file in it. Returns false with error set, leaving no
// temporary file, on any failure; besides the errors of the calls themselves:
// - EACCES (ERROR_ACCESS_DENIED): a link may not be followed, or the existing file or the
//   folder may not be written; also when running as root and the file or folder has no
//   write permission bit at all;
// - EISDIR (ERROR_DIRECTORY): the target is a folder;
// - EINVAL (ERROR_INVALID_PARAMETER): the target exists but is not a regular file (a named
//   pipe, a device, a socket). Such a file is never opened, so nothing blocks on it.
bool OpenSafeFile(SafeFile& f, const std::string& path);

// Appends bytes to the temporary file, retrying short and interrupted writes. Returns
// false with error set on failure; the replacement must then be discarded.
bool WriteSafeFile(SafeFile& f, std::string_view bytes);

// Gives the temporary file the old file's access, flushes it, renames it over the target,
// closes it and flushes the folder. The access kept: the owner where allowed, every
// extended attribute the process can read, the ACL, and the mode; a new file gets the
// default mode. Returns true iff every step succeeded; a replacement that already failed (a
// write) is discarded, never committed.
// When a step before the rename fails (an attribute or the ACL of the old file cannot be
// copied, the old file cannot be opened for reading or is no longer a regular file, ...)
// the temporary file is removed and the target is untouched; when only closing the file or
// flushing the folder fails, the target already holds the new contents.
// With expected set, a replacement by another program between the caller's check and the
// rename is not written over: the commit fails with EAGAIN and replacedMeanwhile, the
// other version in place (on Linux; elsewhere the rename replaces whatever is there).
// The temporary file stays open and locked until after the rename (on Windows: was written
// within the last minute), so no other save takes it for a dead one; after the rename,
// temporary files of the same target left by saves that died are removed.
bool CommitSafeFile(SafeFile& f);

// Removes the temporary file; the target stays as it was.
void DiscardSafeFile(SafeFile& f);

}  // namespace brivo
