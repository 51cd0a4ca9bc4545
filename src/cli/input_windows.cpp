// SPDX-License-Identifier: MIT
// Mapping by a file mapping object; the view keeps the mapping when its handles are closed.
#include <windows.h>

#include "cli/input.h"
#include "core/base/text.h"

namespace brivo::cli {

// Maps a whole disk file read-only into memory and hands the view and its byte count to the
// object, which holds them until Unmap releases the view and clears both.
bool InputBytes::Map(const std::string& path) {
  const std::u16string wide = Utf8ToUtf16(path);
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  const void* view = nullptr;
  // Pipes and consoles are turned away here, and so is an empty file, which CreateFileMappingW
  // cannot map: each ends in false with the members left as they were.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0) {
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping) {
      view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
      CloseHandle(mapping);
    }
  }
  CloseHandle(file);
  if (!view) return false;
  mapped_ = static_cast<const char*>(view);
  size_ = static_cast<std::size_t>(size.QuadPart);
  return true;
}

void InputBytes::Unmap() {
  if (mapped_) UnmapViewOfFile(mapped_);
  mapped_ = nullptr;
  size_ = 0;
}

}  // namespace brivo::cli
