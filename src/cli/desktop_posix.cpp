// On Linux the window's QSettings("ovanta", "Brivo") is the file
// $XDG_CONFIG_HOME/ovanta/Brivo.conf, with the fallbacks QSettings reads behind it.
#include "cli/desktop.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/settingsfile.h"
#include "core/services.h"

namespace brivo::cli {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// QDir::cleanPath: no empty or "." segments, ".." taken back lexically, no trailing '/'.
std::string CleanPath(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!kept.empty() && kept.back() != "..")
        kept.pop_back();
      else if (!absolute)
        kept.push_back(segment);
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

// QDir::homePath.
std::string HomePath() {
  const std::string home = Env("HOME");
  return home.empty() ? "/" : CleanPath(home);
}

std::string ConfigHome() {
  const std::string config = Env("XDG_CONFIG_HOME");
  return config.empty() ? HomePath() + "/.config" : config;
}

// A file name as QSettings holds it: absolute, cleaned without looking at links.
std::string AbsoluteFile(const std::string& path) {
  if (!path.empty() && path.front() == '/') return CleanPath(path);
  std::error_code ec;
  const std::string cwd = std::filesystem::current_path(ec).string();
  return CleanPath(ec ? path : cwd + "/" + path);
}

// The files QSettings reads for the user's key, the first one winning: the program's, the
// organisation's, then the same two in each of $XDG_CONFIG_DIRS.
std::vector<std::string> SettingsFiles() {
  const std::string user = ConfigHome() + "/";
  std::vector<std::string> dirs;
  const std::string list = Env("XDG_CONFIG_DIRS");
  if (list.empty()) dirs.push_back("/etc/xdg");
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t colon = std::min(list.find(':', start), list.size());
    if (colon > start) dirs.push_back(list.substr(start, colon - start));
    start = colon + 1;
  }
  std::vector<std::string> files = {AbsoluteFile(user + "ovanta/Brivo.conf"), AbsoluteFile(user + "ovanta.conf")};
  for (const auto& d : dirs) files.push_back(AbsoluteFile(d + "/ovanta/Brivo.conf"));
  for (const auto& d : dirs) files.push_back(AbsoluteFile(d + "/ovanta.conf"));
  return files;
}

// The whole file, or nothing when it cannot be read.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return in.bad() ? std::string() : bytes;
}

// The documents line of user-dirs.dirs as QStandardPaths reads it: XDG_DOCUMENTS_DIR=...,
// the last such line winning, quotes and one trailing '/' dropped, $HOME at the start
// replaced; no shell unquoting.
std::optional<std::string> UserDirsDocuments(const std::string& text, const std::string& home) {
  std::optional<std::string> result;
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    constexpr std::string_view kStart = "XDG_", kEnd = "_DIR=";
    if (line.substr(0, kStart.size()) != kStart) continue;
    // The pattern is ^XDG_(.*)_DIR=(.*)$: the key runs to the last "_DIR=".
    const std::size_t key = line.rfind(kEnd);
    if (key == std::string_view::npos || key < kStart.size()) continue;
    if (line.substr(kStart.size(), key - kStart.size()) != "DOCUMENTS") continue;
    std::string_view value = line.substr(key + kEnd.size());
    if (value.size() > 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::string path = value.substr(0, 5) == "$HOME" ? home + std::string(value.substr(5)) : std::string(value);
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    result = std::move(path);
  }
  return result;
}

}  // namespace

void InstallSettingsReader() {
  // The files of the key while it is open, in the order they are asked.
  auto open = std::make_shared<std::vector<SettingsValues>>();
  services.regOpen = [open] {
    open->clear();
    const std::vector<std::string> files = SettingsFiles();
    std::error_code ec;
    if (!std::filesystem::exists(files.front(), ec)) return false;
    for (const auto& f : files) open->push_back(ReadSettingsText(ReadBytes(f)));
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
  std::ifstream in(ConfigHome() + "/user-dirs.dirs", std::ios::binary);
  if (in) {
    const std::string text = DecodeAsQt(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    if (auto documents = UserDirsDocuments(text, home)) return *documents;
  }
  return home + "/Documents";
}

}  // namespace brivo::cli
