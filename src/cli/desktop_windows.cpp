// SPDX-License-Identifier: MIT
// On Windows the window's settings key (Qt's settings store for "ovanta", "Brivo") is the
// registry key HKEY_CURRENT_USER\Software\ovanta\Brivo, with the fallback keys Qt reads
// behind it.
// Of Qt's value forms only the ones the window writes are read as it reads them: REG_DWORD
// numbers and REG_SZ strings, with its "@@" escape of a leading '@'.
#include "cli/desktop.h"

#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "core/base/platform.h"
#include "core/base/text.h"

namespace brivo::cli {

namespace {

// wchar_t is UTF-16 on Windows: the core's one conversion serves.
std::wstring Wide(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  return {units.begin(), units.end()};
}

std::string Utf8(std::wstring_view wide) { return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())); }

// The keys Qt reads for the user's settings, the first one winning.
struct OpenKeys {
  std::vector<HKEY> keys;
  void Close() {
    for (HKEY k : keys) RegCloseKey(k);
    keys.clear();
  }
  ~OpenKeys() { Close(); }
};

HKEY Open(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  return RegOpenKeyExW(root, path, 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

// A value present in the key reads as what it holds; false when the key has no such value.
bool Query(HKEY key, const std::wstring& name, RegValue& out) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  std::vector<BYTE> data(size + sizeof(wchar_t));
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS) return false;
  out = RegValue{};
  if ((type == REG_DWORD || type == REG_DWORD_BIG_ENDIAN) && size == sizeof(std::uint32_t)) {
    out.kind = RegValue::Kind::Number;
    std::memcpy(&out.number, data.data(), sizeof out.number);
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
    text.resize(std::min(text.size(), text.find(L'\0')));
    if (text.rfind(L"@@", 0) == 0) text.erase(0, 1);
    out.kind = RegValue::Kind::String;
    out.text = Utf8(text);
  }
  return true;
}

}  // namespace

void InstallSettingsReader(Platform& platform) {
  auto open = std::make_shared<OpenKeys>();
  platform.regOpen = [open] {
    open->Close();
    HKEY user = Open(HKEY_CURRENT_USER, L"Software\\ovanta\\Brivo");
    if (!user) return false;
    open->keys.push_back(user);
    for (auto [root, path] : {std::pair{HKEY_CURRENT_USER, L"Software\\ovanta\\OrganizationDefaults"},
                              std::pair{HKEY_LOCAL_MACHINE, L"Software\\ovanta\\Brivo"},
                              std::pair{HKEY_LOCAL_MACHINE, L"Software\\ovanta\\OrganizationDefaults"}})
      if (HKEY k = Open(root, path)) open->keys.push_back(k);
    return true;
  };
  platform.regCreate = [] { return false; };
  platform.regQuery = [open](std::string_view name) {
    const std::wstring wide = Wide(name);
    RegValue value;
    for (HKEY k : open->keys)
      if (Query(k, wide, value)) break;
    return value;
  };
  platform.regSetNumber = [](std::string_view, std::uint32_t) {};
  platform.regSetString = [](std::string_view, std::string_view) {};
  platform.regClose = [open] { open->Close(); };
  platform.regDeleteKey = [] { return false; };
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int n = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < n; ++i) args.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return args;
}

std::string DocumentsFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, KF_FLAG_DONT_VERIFY, nullptr, &path))) {
    folder = Utf8(path);
    std::replace(folder.begin(), folder.end(), '\\', '/');
  }
  CoTaskMemFree(path);
  return folder;
}

}  // namespace brivo::cli
