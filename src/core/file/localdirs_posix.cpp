// SPDX-License-Identifier: MIT
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/file/localdirs_platform.h"

namespace brivo::localdirs_internal {

namespace fs = std::filesystem;

namespace {

// An XDG variable counts only when it holds an absolute path.
fs::path FromEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return {};
  return v;
}

// A HOME that is unset or relative falls back to the password entry of the real user; an empty
// path means neither gave an absolute folder.
fs::path Home() {
  if (fs::path h = FromEnv("HOME"); !h.empty()) return h;
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? fs::path(pw->pw_dir) : fs::path();
}

fs::path Base(LocalFolder which) {
  if (which == LocalFolder::Runtime) {
    if (fs::path run = FromEnv("XDG_RUNTIME_DIR"); !run.empty()) return run;
    if (fs::path cache = FromEnv("XDG_CACHE_HOME"); !cache.empty()) return cache;
    const fs::path home = Home();
    // An empty home must stay empty: joined with ".cache" it would become a relative path and put
    // the locks under the current directory.
    return home.empty() ? home : home / ".cache";
  }
  if (fs::path state = FromEnv("XDG_STATE_HOME"); !state.empty()) return state;
  const fs::path home = Home();
  return home.empty() ? home : home / ".local" / "state";
}

}  // namespace

// Keeps empty as the sign of failure, which BrivoFolder turns into ENOENT; a bare "brivo" would
// look like a usable folder.
fs::path BaseFolder(LocalFolder which) {
  const fs::path base = Base(which);
  return base.empty() ? base : base / "brivo";
}

}  // namespace brivo::localdirs_internal
