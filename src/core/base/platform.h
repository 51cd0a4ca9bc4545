// SPDX-License-Identifier: MIT
// The hooks through which the program reaches the platform: the core reads the clock and
// the settings key; the window's prompts, clipboard and file dialogs go through the others,
// so that tests fake them all in one record. The Qt layer installs the real ones at start;
// tests install fakes that record and answer. Standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brivo {

// The platform's SYSTEMTIME: local date and time, each field 16-bit.
struct SystemTime {
  std::uint16_t year = 2001;
  std::uint16_t month = 1;
  std::uint16_t dayOfWeek = 1;  // 0 = Sunday
  std::uint16_t day = 1;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

enum class MsgButtons { Ok, OkCancel, YesNo };  // YesNo answers Yes as Ok, No as Cancel
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok, Cancel };

struct MessageRequest {
  std::string text;     // UTF-8
  std::string caption;  // UTF-8
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  int defaultButton = 0;  // 0 the first button, 1 the second (MB_DEFBUTTON2)
};

// One value of the settings key, as the registry types it.
struct RegValue {
  enum class Kind { Absent, Number, String };
  Kind kind = Kind::Absent;
  std::uint32_t number = 0;  // REG_DWORD
  std::string text;          // REG_SZ, UTF-8
};

// The record shaped like the platform's OPENFILENAMEW: only the members the file prompts use.
struct FileNameRecord {
  std::uint32_t lStructSize = sizeof(FileNameRecord);
  void* hwndOwner = nullptr;
  // Description and pattern pairs, each string NUL-terminated, the list ended by an
  // empty string (as the platform's lpstrFilter), UTF-16 like the platform's wide strings.
  const char16_t* lpstrFilter = nullptr;
  char16_t* lpstrFile = nullptr;  // path buffer, NUL-terminated
  std::uint32_t nMaxFile = 0;     // size of lpstrFile in characters
  std::uint32_t nFilterIndex = 0;
  const char16_t* lpstrInitialDir = nullptr;  // the folder a prompt opens in; null for the default
  std::uint32_t Flags = 0;
};

struct Services {
  // A modal message box; answers the button pressed. Only the window shows one: the core
  // reports results instead.
  std::function<MsgResult(const MessageRequest&)> messageBox;
  // The local clock (GetLocalTime).
  std::function<SystemTime()> localTime;

  // The settings key. open: RegOpenKeyEx, false when the key does not exist.
  // create: RegCreateKeyEx, opens or creates; false on failure. query: a value by name.
  std::function<bool()> regOpen;
  std::function<bool()> regCreate;
  std::function<RegValue(std::string_view name)> regQuery;
  std::function<void(std::string_view name, std::uint32_t value)> regSetNumber;
  std::function<void(std::string_view name, std::string_view value)> regSetString;
  std::function<void()> regClose;
  std::function<bool()> regDeleteKey;

  // The clipboard's text (UTF-8); nullopt when it holds no text.
  std::function<std::optional<std::string>()> clipboardText;

  // The program's own file dialogs (open or save), same contract as GetOpenFileNameW.
  std::function<bool(FileNameRecord&, bool save)> fileDialog;
  // Loading an outside library by full path; symbol lookup; freeing.
  std::function<void*(const std::string& path)> loadLibrary;
  std::function<void*(void* library, const char* name)> librarySymbol;
  std::function<void(void* library)> freeLibrary;
  // The folder the program itself lives in (outside libraries are looked for only there).
  std::function<std::string()> programFolder;
};

// The one process-wide record of hooks.
inline Services services;

// The local time through the hook; without one installed, the system clock's local time.
SystemTime LocalTime();

}  // namespace brivo
