// SPDX-License-Identifier: MIT
// The window's hooks to the platform: the core's (clock, settings key) and the window's own
// (message boxes, clipboard, file dialogs, outside libraries), in one record so that tests
// fake them all. The program owns one record, installs the real hooks into it and hands it
// to its window; the window's session runs on it (Session::platform). Standard library only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/base/platform.h"

namespace brivo {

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

struct SettingsStore;  // the settings key's state in memory (app/qt/registry_*.cpp)

struct Services : Platform {
  // A modal message box; answers the button pressed.
  std::function<MsgResult(const MessageRequest&)> messageBox;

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

  // The state behind the settings key's hooks, owned with them.
  std::shared_ptr<SettingsStore> settingsStore;
};

}  // namespace brivo
