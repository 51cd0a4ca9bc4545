// SPDX-License-Identifier: MIT
#include "core/log/mergebase.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/file/fileaccess.h"
#include "core/file/localdirs.h"
#include "core/file/safefile.h"
#include "core/file/safefile_platform.h"
#include "core/log/logwriter.h"

namespace brivo {

namespace fs = std::filesystem;
using safefile_internal::PathOf;
using safefile_internal::Utf8;

namespace {

// The state file of the log at target with the given ending; empty when there is no
// state folder.
std::string StateFileOf(const std::string& target, const char* ending) {
  int error = 0;
  const std::string folder = BrivoFolder(LocalFolder::State, "merge", error);
  if (folder.empty()) return {};
  return Utf8(PathOf(folder) / PathOf(LogKey(target) + ending));
}

// The base file: a line of text naming it, the identity of the version it came from, the
// number of hashes, then the hashes, all as 64-bit little-endian words.
constexpr std::string_view kBaseMagic = "brivo merge base 1\n";
constexpr std::size_t kIdentityWords = 6;
constexpr std::string_view kOwnMagic = "brivo own write 1\n";

void PutWord(std::string& out, std::uint64_t w) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((w >> (8 * i)) & 0xFF);
}

bool TakeWord(std::string_view& in, std::uint64_t& w) {
  if (in.size() < 8) return false;
  w = 0;
  for (int i = 7; i >= 0; --i) w = (w << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
  in.remove_prefix(8);
  return true;
}

void PutIdentity(std::string& out, const FileIdentity& id) {
  PutWord(out, id.device);
  PutWord(out, id.inode);
  PutWord(out, id.size);
  PutWord(out, static_cast<std::uint64_t>(id.modifiedNs));
  PutWord(out, static_cast<std::uint64_t>(id.changedNs));
  PutWord(out, id.sample);
}

bool TakeIdentity(std::string_view& in, FileIdentity& id) {
  std::uint64_t ns = 0, changed = 0;
  id.exists = true;
  if (!TakeWord(in, id.device) || !TakeWord(in, id.inode) || !TakeWord(in, id.size) || !TakeWord(in, ns) ||
      !TakeWord(in, changed) || !TakeWord(in, id.sample))
    return false;
  id.modifiedNs = static_cast<std::int64_t>(ns);
  id.changedNs = static_cast<std::int64_t>(changed);
  return true;
}

// The identity stored after magic at the start of the state file at path; exists false
// when there is none.
FileIdentity StoredIdentity(const std::string& path, std::string_view magic) {
  FileIdentity id;
  const std::string head = ReadWholeFile(path, magic.size() + kIdentityWords * 8);
  std::string_view in(head);
  if (in.substr(0, magic.size()) != magic) return {};
  in.remove_prefix(magic.size());
  if (!TakeIdentity(in, id)) return {};
  return id;
}

}  // namespace

std::string LogTarget(const std::string& path) {
  std::string target;
  int error = 0;
  return ResolveLogPath(path, target, error) ? target : std::string();
}

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) return {};
  std::string bytes;
  if (limit == std::string::npos) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    bytes.resize(limit);
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
  }
  return bytes;
}

void SaveMergeBase(const std::string& target, const FileIdentity& source, std::vector<std::uint64_t> hashes) {
  const std::string path = StateFileOf(target, ".base");
  if (path.empty()) return;
  std::sort(hashes.begin(), hashes.end());
  std::string out(kBaseMagic);
  PutIdentity(out, source);
  PutWord(out, hashes.size());
  // Written in chunks: the hashes of a large log are not held twice. A base that is not
  // written only makes deleted lines come back.
  constexpr std::size_t kChunk = 64 * 1024;
  SafeFile f;
  if (!OpenSafeFile(f, path)) return;
  for (const std::uint64_t h : hashes) {
    PutWord(out, h);
    if (out.size() >= kChunk) {
      if (!WriteSafeFile(f, out)) return;
      out.clear();
    }
  }
  if (WriteSafeFile(f, out)) CommitSafeFile(f);
}

void SaveOwnWrite(const std::string& target, const FileIdentity& id) {
  const std::string path = StateFileOf(target, ".own");
  if (path.empty()) return;
  std::string out(kOwnMagic);
  PutIdentity(out, id);
  // Written on every save, so without the flushes of a safe replace: losing it costs no line.
  const std::string temp = TempNameBeside(path);
  {
    std::ofstream f(PathOf(temp), std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!f) {
      std::error_code ec;
      fs::remove(PathOf(temp), ec);
      return;
    }
  }
  std::error_code ec;
  fs::rename(PathOf(temp), PathOf(path), ec);
  if (ec) fs::remove(PathOf(temp), ec);
}

std::uint64_t MergeLineHash(std::string_view line) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ line.size();
  const char* p = line.data();
  std::size_t n = line.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  for (; n > 0; --n, ++p) h = (h ^ static_cast<unsigned char>(*p)) * 0x100000001B3ull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

std::vector<std::uint64_t> LoadMergeBase(const Session& s) {
  std::vector<std::uint64_t> out;
  const std::string target = LogTarget(s.CurrentFile);
  if (target.empty()) return out;
  const std::string path = StateFileOf(target, ".base");
  if (path.empty()) return out;
  const std::string bytes = ReadWholeFile(path);
  std::string_view in(bytes);
  if (in.substr(0, kBaseMagic.size()) != kBaseMagic) return out;
  in.remove_prefix(kBaseMagic.size());
  FileIdentity source;
  std::uint64_t n = 0;
  if (!TakeIdentity(in, source) || !TakeWord(in, n) || in.size() != n * 8) return out;
  out.resize(static_cast<std::size_t>(n));
  for (std::uint64_t& h : out) TakeWord(in, h);
  if (!std::is_sorted(out.begin(), out.end())) out.clear();
  return out;
}

void NoteVersionRead(const Session& s) {
  const FileIdentity& read = s.file.identity;
  if (!read.exists || !s.file.writable || !s.file.unsaved.empty()) return;
  const std::string target = LogTarget(s.CurrentFile);
  if (target.empty()) return;
  const std::string own = StateFileOf(target, ".own"), base = StateFileOf(target, ".base");
  if (own.empty() || StoredIdentity(base, kBaseMagic) == read) return;
  // Brivo's own version, or that file changed in place since (an editor appending on this
  // machine): sync tools replace the file, so neither is a version from another device.
  const FileIdentity mine = StoredIdentity(own, kOwnMagic);
  if (mine.exists && mine.device == read.device && mine.inode == read.inode) return;
  // A line at a time: a large log is not held twice as text.
  std::vector<std::uint64_t> hashes;
  hashes.reserve(s.EntryList.size());
  for (std::size_t i = 0; i < s.EntryList.size(); ++i)
    hashes.push_back(MergeLineHash(SavedLine(s, s.View(i))));
  SaveMergeBase(target, read, std::move(hashes));
}

void NoteOwnWrite(const Session& s) {
  if (!s.file.identity.exists) return;
  const std::string target = LogTarget(s.CurrentFile);
  if (!target.empty()) SaveOwnWrite(target, s.file.identity);
}

}  // namespace brivo
