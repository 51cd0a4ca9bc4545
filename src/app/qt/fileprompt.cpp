#include "app/qt/fileprompt.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace brivo {

const char16_t kOpenFilters[] =
    u"text file (*.txt)\0*.txt\0TSV file (*.tsv)\0*.tsv\0all file (*.*)\0*.*\0";
const char16_t kSaveFilters[] = u"Text File (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";

namespace {

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b < 0xE0) {
      extra = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
      extra = 2;
      c = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF5) {
      extra = 3;
      c = b & 0x07;
    } else {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) break;
      c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    const bool complete = j == i + 1 + static_cast<std::size_t>(extra);
    const bool overlong = (extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000);
    if (!complete || overlong || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      out.push_back(u'\uFFFD');
      i = complete ? j : std::max(j, i + 1);
      continue;
    }
    AppendUtf16(out, c);
    i = j;
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

// The outside library's export, called with the record; nullopt when the library is not
// in the program's folder or lacks the export. The library is freed before returning.
std::optional<int> CallOutsideLibrary(FileNameRecord& record, bool save) {
  if (!services.programFolder || !services.loadLibrary || !services.librarySymbol ||
      !services.freeLibrary)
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

std::string AskPath(void* owner, bool save, const char16_t* filters, std::string_view initialPath) {
  std::array<char16_t, kPathBufferSize> buffer{};
  const std::u16string initial = Utf8ToUtf16(initialPath);
  if (initial.size() < buffer.size()) std::copy(initial.begin(), initial.end(), buffer.begin());

  FileNameRecord record;
  record.hwndOwner = owner;
  record.lpstrFilter = filters;
  record.lpstrFile = buffer.data();
  record.nMaxFile = kPathBufferSize;

  std::optional<int> result = CallOutsideLibrary(record, save);
  if (!result) result = services.fileDialog ? (services.fileDialog(record, save) ? 1 : 0) : 0;
  if (*result == 0) return {};
  // A path that fills the buffer without its terminator was not delivered whole.
  const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
  if (end == buffer.end()) return {};
  return Utf16ToUtf8(std::u16string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin())));
}

}  // namespace

std::string AskOpenPath(void* owner) { return AskPath(owner, false, kOpenFilters, {}); }

std::string AskSavePath(void* owner, std::string_view initialPath) {
  return AskPath(owner, true, kSaveFilters, initialPath);
}

}  // namespace brivo
