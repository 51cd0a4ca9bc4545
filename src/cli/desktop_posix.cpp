// SPDX-License-Identifier: MIT
// On Linux the window's settings key (Qt's settings store for "ovanta", "Brivo") is the file
// $XDG_CONFIG_HOME/ovanta/Brivo.conf, with the fallback files Qt reads behind it.
#include "cli/desktop.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/base/platform.h"
#include "core/base/settingsfile.h"
#include "core/base/text.h"
#include "core/file/fileaccess.h"

namespace brivo::cli {

namespace {

// A variable as Qt takes it (as UTF-8, each byte that starts no character replaced), so
// that a path made from it names the same file.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? WellFormedUtf8(v) : "";
}

// Qt's cleanPath (as of Qt 6.4): no empty or "." segments, ".." taken back lexically, no
// trailing '/'. A ".." with nothing before it stays, after the root too ("/../a").
std::string CleanPath(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == ".." && !kept.empty() && kept.back() != "..") {
      kept.pop_back();
      continue;
    }
    kept.push_back(segment);
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '/';
    out += kept[i];
  }
  return out.empty() ? "." : out;
}

// Qt's home path: $HOME cleaned, or the root.
std::string HomePath() {
  const std::string home = Env("HOME");
  return home.empty() ? "/" : CleanPath(home);
}

std::string ConfigHome() {
  const std::string config = Env("XDG_CONFIG_HOME");
  return config.empty() ? HomePath() + "/.config" : config;
}

// A file name as Qt's settings store holds it: absolute, cleaned without looking at links.
std::string AbsoluteFile(const std::string& path) {
  if (!path.empty() && path.front() == '/') return CleanPath(path);
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  return CleanPath(ec ? path : cwd + "/" + path);
}

// The whole file, or nothing when it is missing, unreadable or no regular file: a pipe or
// a device put there is neither waited on nor read.
std::string ReadBytes(const std::string& path) {
  std::string bytes;
  ReadRegularFile(path, bytes);
  return bytes;
}

// The key is there when something is in its file's place after the links, as the window
// takes it (a file that is no regular one is there, but not read).
bool KeyFileExists(const std::string& path) {
  std::string bytes;
  const int error = ReadRegularFile(path, bytes);
  return error != ENOENT && error != ELOOP;
}

// Bytes of a text file as Qt's text stream decodes them, as UTF-16 units: the encoding
// from a byte-order mark (UTF-32, UTF-8, then UTF-16, each either way round), else UTF-8;
// the mark dropped. UTF-16 and UTF-32 units are taken as they are (a lone surrogate stays, a
// UTF-32 value past U+FFFF is split whatever it is), an odd byte or few at the end dropped.
// UTF-8 is decoded as Qt decodes it, except that a character cut short at the very end is
// dropped (the stream's decoder waits for the rest).
std::u16string StreamText(std::string_view bytes) {
  const auto at = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  std::u16string out;
  using namespace std::string_view_literals;
  if (starts("\0\0\xFE\xFF"sv) || starts("\xFF\xFE\0\0"sv)) {
    const bool big = bytes[0] == '\0';
    for (std::size_t i = 4; i + 4 <= bytes.size(); i += 4) {
      const std::uint32_t c = big ? at(i) << 24 | at(i + 1) << 16 | at(i + 2) << 8 | at(i + 3)
                                  : at(i + 3) << 24 | at(i + 2) << 16 | at(i + 1) << 8 | at(i);
      if (c < 0x10000) {
        out += static_cast<char16_t>(c);
      } else {
        out += static_cast<char16_t>((c >> 10) + 0xD7C0);
        out += static_cast<char16_t>(c % 0x400 + 0xDC00);
      }
    }
    return out;
  }
  if (!starts("\xEF\xBB\xBF"sv) && (starts("\xFE\xFF"sv) || starts("\xFF\xFE"sv))) {
    const bool big = bytes[0] == '\xFE';
    for (std::size_t i = 2; i + 2 <= bytes.size(); i += 2)
      out += static_cast<char16_t>(big ? at(i) << 8 | at(i + 1) : at(i + 1) << 8 | at(i));
    return out;
  }
  // A lead byte followed by fewer continuation bytes than it needs, at the end.
  std::size_t lead = bytes.size();
  while (lead > 0 && (at(lead - 1) & 0xC0) == 0x80) --lead;
  if (lead > 0) {
    const std::uint32_t b = at(lead - 1);
    const std::size_t needs = b >= 0xC2 && b <= 0xDF   ? 1
                              : b >= 0xE0 && b <= 0xEF ? 2
                              : b >= 0xF0 && b <= 0xF4 ? 3
                                                       : 0;
    if (bytes.size() - lead < needs) bytes = bytes.substr(0, lead - 1);
  }
  return Utf8ToUtf16(WellFormedUtf8(bytes));
}

// The documents line of user-dirs.dirs as Qt's standard paths read it: XDG_DOCUMENTS_DIR=...,
// the last such line winning, quotes and one trailing '/' dropped, $HOME at the start
// replaced; no shell unquoting. Its lines end at "\n", one '\r' before it or at the end of
// the text dropped (Qt's text stream lines); a line that is not well-formed text matches no
// pattern.
std::optional<std::string> UserDirsDocuments(std::u16string_view text, const std::string& home) {
  std::optional<std::string> result;
  while (!text.empty()) {
    const std::size_t end = text.find(u'\n');
    std::u16string_view units = text.substr(0, end);
    text.remove_prefix(end == std::u16string_view::npos ? text.size() : end + 1);
    if (!units.empty() && units.back() == u'\r') units.remove_suffix(1);  // before "\n" or at the end
    bool wellFormed = false;
    const std::string decoded = Utf16ToUtf8(units, &wellFormed);
    if (!wellFormed) continue;  // a lone surrogate
    const std::string_view line = decoded;
    constexpr std::string_view kStart = "XDG_", kEnd = "_DIR=";
    if (line.substr(0, kStart.size()) != kStart) continue;
    // The pattern is ^XDG_(.*)_DIR=(.*)$: the key runs to the last "_DIR=".
    const std::size_t key = line.rfind(kEnd);
    if (key == std::string_view::npos || key < kStart.size()) continue;
    if (line.substr(kStart.size(), key - kStart.size()) != "DOCUMENTS") continue;
    std::string_view value = line.substr(key + kEnd.size());
    if (value.size() > 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    std::string path =
        value.substr(0, 5) == "$HOME" ? home + std::string(value.substr(5)) : std::string(value);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    result = std::move(path);
  }
  return result;
}

}  // namespace

// The user's folder is $XDG_CONFIG_HOME (or ~/.config) even when relative; the system
// folders are each part of $XDG_CONFIG_DIRS (or /etc/xdg) as Qt 6.4 splits it: every part,
// an empty one too (it names the root), none cleaned before the file name is.
std::vector<std::string> SettingsFiles() {
  const std::string user = ConfigHome() + "/";
  std::vector<std::string> dirs;
  const std::string list = Env("XDG_CONFIG_DIRS");
  if (list.empty()) {
    dirs.push_back("/etc/xdg");
  } else {
    for (std::size_t start = 0;;) {
      const std::size_t colon = list.find(':', start);
      dirs.push_back(list.substr(start, colon - start));
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  std::vector<std::string> files = {AbsoluteFile(user + "ovanta/Brivo.conf"),
                                    AbsoluteFile(user + "ovanta.conf")};
  for (const auto& d : dirs) files.push_back(AbsoluteFile(d + "/ovanta/Brivo.conf"));
  for (const auto& d : dirs) files.push_back(AbsoluteFile(d + "/ovanta.conf"));
  return files;
}

void InstallSettingsReader(Platform& platform) {
  // The files of the key while it is open, in the order they are asked.
  auto open = std::make_shared<std::vector<SettingsValues>>();
  platform.regOpen = [open] {
    open->clear();
    const std::vector<std::string> files = SettingsFiles();
    if (!KeyFileExists(files.front())) return false;
    for (const auto& f : files) open->push_back(ReadSettingsText(ReadBytes(f)));
    return true;
  };
  platform.regCreate = [] { return false; };
  platform.regQuery = [open](std::string_view name) {
    for (const auto& values : *open) {
      const auto it = values.find(name);
      if (it != values.end()) return it->second.kind == RegValue::Kind::Absent ? RegValue{} : it->second;
    }
    return RegValue{};
  };
  platform.regSetNumber = [](std::string_view, std::uint32_t) {};
  platform.regSetString = [](std::string_view, std::string_view) {};
  platform.regClose = [open] { open->clear(); };
  platform.regDeleteKey = [] { return false; };
}

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

std::string DocumentsFolder() {
  const std::string home = HomePath();
  const std::u16string text = StreamText(ReadBytes(ConfigHome() + "/user-dirs.dirs"));
  if (auto documents = UserDirsDocuments(text, home)) return *documents;
  return home + "/Documents";
}

}  // namespace brivo::cli
