// SPDX-License-Identifier: MIT
#include "app/qt/fileprompt.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/qt/hooks.h"
#include "app/strings.h"
#include "core/base/text.h"

namespace brivo {

namespace fs = std::filesystem;

const char16_t kOpenFilters[] = u"text file (*.txt)\0*.txt\0TSV file (*.tsv)\0*.tsv\0all file (*.*)\0*.*\0";
const char16_t kSaveFilters[] = u"Text File (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

namespace {

// The outside library's export, called with the record; nullopt when the library is not
// in the program's folder or lacks the export. The library is freed before returning.
std::optional<int> CallOutsideLibrary(const Services& services, FileNameRecord& record, bool save) {
  if (!services.programFolder || !services.loadLibrary || !services.librarySymbol || !services.freeLibrary)
    return std::nullopt;
  std::string folder = services.programFolder();
  // Only a full path: a bare or relative name would let the loader search the working
  // directory or the library path.
  if (folder.empty() || !std::filesystem::path(folder).is_absolute()) return std::nullopt;
  if (folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
  void* library = services.loadLibrary(folder + kFileDialogLibrary);
  if (!library) return std::nullopt;
  void* symbol = services.librarySymbol(library, save ? kSaveExport : kOpenExport);
  std::optional<int> result;
  if (symbol) result = reinterpret_cast<GetFileNameProc>(symbol)(&record);
  services.freeLibrary(library);
  return result;
}

fs::path PathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A name without an extension gets ext, as the program's own dialog does it.
void AddDefaultExtension(std::u16string& path, const std::u16string& ext) {
  if (ext.empty()) return;
  const fs::path p(path);
  const std::u16string name = p.filename().u16string();
  if (name.empty() || name.find(u'.') != std::u16string::npos) return;
  std::error_code error;
  if (fs::is_directory(p, error)) return;
  path += u'.';
  path += ext;
}

SavePath AskPath(const Services& services, void* owner, bool save, const char16_t* filters,
                 std::string_view initialPath, std::string_view initialFolder = {}) {
  std::array<char16_t, kPathBufferSize> buffer{};
  const std::u16string initial = Utf8ToUtf16(initialPath);
  if (initial.size() < buffer.size()) std::copy(initial.begin(), initial.end(), buffer.begin());

  FileNameRecord record;
  record.hwndOwner = owner;
  record.lpstrFilter = filters;
  record.lpstrFile = buffer.data();
  record.nMaxFile = kPathBufferSize;
  const std::u16string folder = Utf8ToUtf16(initialFolder);
  if (!folder.empty()) record.lpstrInitialDir = folder.c_str();

  std::optional<int> result = CallOutsideLibrary(services, record, save);
  const bool fromLibrary = result.has_value();
  if (!result) result = services.fileDialog ? (services.fileDialog(record, save) ? 1 : 0) : 0;
  if (*result == 0) return {};
  // A path that fills the buffer without its terminator was not delivered whole.
  const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
  if (end == buffer.end()) return {};
  std::u16string path(buffer.begin(), end);
  if (save && fromLibrary) {
    AddDefaultExtension(path, DefaultExtension(filters, record.nFilterIndex));
    // As a dialog does not deliver a path longer than its buffer.
    if (path.size() >= buffer.size()) return {};
  }
  return {Utf16ToUtf8(path), !fromLibrary};
}

}  // namespace

std::string AskOpenPath(const Services& services, void* owner, std::string_view initialFolder) {
  return AskPath(services, owner, false, kOpenFilters, {}, initialFolder).path;
}

SavePath AskSavePath(const Services& services, void* owner, std::string_view initialPath) {
  return AskPath(services, owner, true, kSaveFilters, initialPath);
}

std::u16string DefaultExtension(const char16_t* filters, std::uint32_t index) {
  if (!filters) return {};
  const char16_t* p = filters;
  for (std::uint32_t i = 1; *p; ++i) {
    p += std::u16string_view(p).size() + 1;  // the description
    const std::u16string_view pattern(p);
    if (i == std::max(index, 1u)) {
      if (!pattern.starts_with(u"*.")) return {};
      const std::u16string_view ext = pattern.substr(2);
      if (ext.empty() || ext.find_first_of(u"*?.; ") != std::u16string_view::npos) return {};
      return std::u16string(ext);
    }
    if (pattern.empty()) break;
    p += pattern.size() + 1;
  }
  return {};
}

bool ConfirmReplace(const Services& services, const SavePath& target) {
  if (target.replaceAsked) return true;
  std::error_code error;
  const fs::file_status status = fs::status(PathOf(target.path), error);
  if (!fs::exists(status) || fs::is_directory(status)) return true;
  const std::string text = LoadString(kStrReplaceFile, {target.path});
  return ShowMessage(services, text, "Warning", MsgButtons::OkCancel, MsgIcon::Warning, 1) == MsgResult::Ok;
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code error;
  return fs::equivalent(PathOf(a), PathOf(b), error) && !error;
}

}  // namespace brivo
