// On Linux the window's settings key (Qt's settings store for "ovanta", "Brivo") is the file
// $XDG_CONFIG_HOME/ovanta/Brivo.conf, with the fallback files Qt reads behind it.
#include "cli/desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/settingsfile.h"
#include "core/services.h"

namespace brivo::cli {

namespace {

// A variable as Qt takes it (as UTF-8, each byte that starts no character replaced), so
// that a path made from it names the same file.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? DecodeAsQt(v) : "";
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

// The whole file as Qt's files read it, or nothing when it cannot be opened as a file (it
// is missing or a folder) or not read to its end. With sizedOnly a file that reports no
// size reads as nothing, as the settings store skips it.
std::string ReadBytes(const std::string& path, bool sizedOnly) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode) && (!sizedOnly || st.st_size != 0)) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        if (n < 0) bytes.clear();
        break;
      }
    }
  }
  ::close(fd);
  return bytes;
}

// The documents line of user-dirs.dirs as Qt's standard paths read it: XDG_DOCUMENTS_DIR=...,
// the last such line winning, quotes and one trailing '/' dropped, $HOME at the start
// replaced; no shell unquoting. Its lines end at "\n", one '\r' before it or at the end of
// the text dropped (Qt's text stream lines).
std::optional<std::string> UserDirsDocuments(const std::string& text, const std::string& home) {
  std::optional<std::string> result;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // before "\n" or at the end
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

void InstallSettingsReader() {
  // The files of the key while it is open, in the order they are asked.
  auto open = std::make_shared<std::vector<SettingsValues>>();
  services.regOpen = [open] {
    open->clear();
    const std::vector<std::string> files = SettingsFiles();
    std::error_code ec;
    if (!std::filesystem::exists(files.front(), ec)) return false;
    for (const auto& f : files) open->push_back(ReadSettingsText(ReadBytes(f, true)));
    return true;
  };
  services.regCreate = [] { return false; };
  services.regQuery = [open](std::string_view name) {
    for (const auto& values : *open) {
      const auto it = values.find(name);
      if (it != values.end()) return it->second;
    }
    return RegValue{};
  };
  services.regSetNumber = [](std::string_view, std::uint32_t) {};
  services.regSetString = [](std::string_view, std::string_view) {};
  services.regClose = [open] { open->clear(); };
  services.regDeleteKey = [] { return false; };
}

std::string DocumentsFolder() {
  const std::string home = HomePath();
  const std::string text = DecodeAsQt(ReadBytes(ConfigHome() + "/user-dirs.dirs", false));
  if (auto documents = UserDirsDocuments(text, home)) return *documents;
  return home + "/Documents";
}

}  // namespace brivo::cli
