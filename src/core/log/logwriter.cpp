// SPDX-License-Identifier: MIT
#include "core/log/logwriter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/file/safefile.h"
#include "core/log/logdate.h"
#include "core/log/logformat.h"
#include "core/model/session.h"

namespace brivo {

namespace lf = logformat;

namespace {

// The most bytes a line can take: its texts plus room for six numbers of any size.
std::size_t MaxLineSize(const EntryView& e, const std::vector<std::string>& names) {
  std::size_t n = 128 + e.subject.size();
  for (const int tag : e.tags)
    if (tag > 0 && tag < static_cast<int>(names.size())) n += 1 + names[tag].size();
  return n;
}

// A TAB or LF inside a text would split its line when read back; CR survives the reader.
char* PutText(char* p, std::string_view text) {
  for (const char c : text) *p++ = c == lf::kSeparator || c == lf::kLineFeed ? ' ' : c;
  return p;
}

// Writes the line of e at p, which has MaxLineSize bytes of room; returns its end.
char* PutLine(char* p, const EntryView& e, const std::vector<std::string>& names) {
  p = PutDateField(p, e.date, e.time);
  *p++ = lf::kSeparator;
  p = PutText(p, e.subject);
  *p++ = lf::kSeparator;
  p = std::to_chars(p, p + 11, e.number).ptr;
  for (const int tag : e.tags) {
    // Index 0 means no tag; its reserved name is never written.
    if (tag <= 0 || tag >= static_cast<int>(names.size()) || names[tag].empty()) continue;
    *p++ = lf::kSeparator;
    p = PutText(p, names[tag]);
  }
  std::memcpy(p, lf::kLineEnd.data(), lf::kLineEnd.size());
  return p + lf::kLineEnd.size();
}

// Per entry, whether the view-only save leaves it out; empty when it writes every entry.
std::vector<char> LeftOut(const Session& s) {
  std::vector<char> out;
  if (s.ViewMode == kViewAll) return out;
  out.assign(s.EntryList.size(), 1);
  for (const int i : s.ViewIndex)
    if (i >= 0 && i < static_cast<int>(out.size())) out[i] = 0;
  // Any entry already marked goes with the view's rows, as the marks have always selected.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (s.EntryList[i].mark != kMarkNone) out[i] = 0;
  return out;
}

constexpr std::size_t kNoKept = SIZE_MAX;
constexpr std::size_t kBlock = std::size_t{1} << 20;

std::uint64_t Finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

// A save of a file with a form of its own: which kept line each written entry takes, and
// the order the lines go out in.
struct FormedSave {
  const Session& s;
  const FileForm& form;
  std::vector<std::size_t> rows;   // the entries written, in list order
  std::vector<std::size_t> kept;   // per row: the kept line written for it, or kNoKept
  std::vector<std::size_t> order;  // rows' positions in the order written

  FormedSave(const Session& session, std::vector<std::size_t> written)
      : s(session), form(session.file.form), rows(std::move(written)) {
    std::vector<LineKey> keys(rows.size());
    kept.assign(rows.size(), kNoKept);
    // Per key with kept lines (by the index of its first one): the entries of it met so far.
    std::vector<std::uint32_t> met(form.kept.size(), 0);
    const auto byKey = [](const FileForm::Kept& k, const LineKey& key) { return k.key < key; };
    for (std::size_t r = 0; r < rows.size(); ++r) {
      keys[r] = KeyOfEntry(s.View(rows[r]));
      if (form.kept.empty()) continue;
      const auto first = std::lower_bound(form.kept.begin(), form.kept.end(), keys[r], byKey);
      if (first == form.kept.end() || first->key != keys[r]) continue;
      // The k-th entry of a key in the list is its k-th line in the file: kept or not.
      const std::uint32_t k = met[static_cast<std::size_t>(first - form.kept.begin())]++;
      for (auto it = first; it != form.kept.end() && it->key == keys[r]; ++it)
        if (it->occurrence == k) {
          kept[r] = static_cast<std::size_t>(it - form.kept.begin());
          break;
        }
    }
    Order(keys);
  }

  // The file's order for the lines it had (the k-th entry of a key in list order is its k-th
  // line in the file); any other entry right before the line of the next entry in the list
  // that has one, or at the end.
  void Order(const std::vector<LineKey>& keys) {
    const std::size_t n = rows.size();
    order.resize(n);
    for (std::size_t r = 0; r < n; ++r) order[r] = r;
    if (form.order.empty()) return;
    std::vector<std::pair<LineKey, std::size_t>> lines(form.order.size()), entries(n);
    for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = {form.order[i], i};
    for (std::size_t r = 0; r < n; ++r) entries[r] = {keys[r], r};
    std::sort(lines.begin(), lines.end());
    std::sort(entries.begin(), entries.end());
    std::vector<std::int64_t> at(n, -1);
    for (std::size_t i = 0, j = 0; i < lines.size() && j < n;) {
      if (lines[i].first < entries[j].first) {
        ++i;
      } else if (entries[j].first < lines[i].first) {
        ++j;
      } else {
        at[entries[j].second] = static_cast<std::int64_t>(lines[i].second);
        ++i;
        ++j;
      }
    }
    std::vector<std::tuple<std::int64_t, int, std::size_t>> place(n);
    std::int64_t next = INT64_MAX;  // the line in the file of the next row in the list that has one
    for (std::size_t r = n; r-- > 0;) {
      if (at[r] >= 0) next = at[r];
      place[r] = {next, at[r] >= 0 ? 1 : 0, r};
    }
    std::sort(place.begin(), place.end());
    for (std::size_t k = 0; k < n; ++k) order[k] = std::get<2>(place[k]);
  }

  // Calls put with the bytes, a block at a time; false as soon as put fails.
  template <typename Put>
  bool Write(Put put) const {
    const std::string_view style = form.lineFeed ? std::string_view("\n") : lf::kLineEnd;
    std::string out;
    out.reserve(kBlock + 4096);
    if (form.bom) out += lf::kUtf8Bom;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::size_t r = order[k];
      const bool bare = k + 1 == order.size() && !form.lastLineEnd;  // the last line, as it was: no line end
      if (kept[r] != kNoKept) {
        const FileForm::Kept& line = form.kept[kept[r]];
        const std::string_view bytes(form.keptBytes.data() + line.at, line.size);
        const std::string_view end = bytes.substr(bytes.size() - line.end);
        // A line that starts with a BOM's bytes, first in the file now (the empty lines
        // before it are gone), would lose them to the reader: a BOM before it keeps them.
        if (k == 0 && !form.bom && bytes.substr(0, lf::kUtf8Bom.size()) == lf::kUtf8Bom) out += lf::kUtf8Bom;
        out += bytes.substr(0, bytes.size() - line.end);
        const bool feeds = !end.empty() && end.back() == lf::kLineFeed;
        if (bare) {
          if (!feeds) out += end;  // a CR the last line ended with
        } else {
          out += feeds ? end : style;
        }
      } else {
        out += SavedLine(s, s.View(rows[r]));
        if (!bare) out += style;
      }
      if (out.size() >= kBlock) {
        if (!put(std::string_view(out))) return false;
        out.clear();
      }
    }
    return out.empty() || put(std::string_view(out));
  }
};

std::vector<std::size_t> AllRows(const Session& s) {
  std::vector<std::size_t> rows(s.EntryList.size());
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
  return rows;
}

}  // namespace

std::string LineOf(const EntryView& e, const std::vector<std::string>& names) {
  std::string line(MaxLineSize(e, names), '\0');
  line.resize(static_cast<std::size_t>(PutLine(line.data(), e, names) - line.data()) - lf::kLineEnd.size());
  return line;
}

LineKey KeyOfEntry(const EntryView& e) {
  std::uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xD6E8FEB86659FD93ull;
  const auto mix = [&a, &b](std::uint64_t w) {
    a = std::rotl((a ^ w) * 0x87C37B91114253D5ull, 31);
    b = std::rotl((b + w) * 0x4CF5AD432745937Full, 27) ^ a;
  };
  mix(static_cast<std::uint32_t>(e.date) | std::uint64_t{static_cast<std::uint16_t>(StoredTime(e.time))}
                                               << 32);
  mix(static_cast<std::uint32_t>(e.number) | std::uint64_t{e.tags.size()} << 32);
  for (const int tag : e.tags) mix(static_cast<std::uint32_t>(tag));
  const char* p = e.subject.data();
  std::size_t n = e.subject.size();
  mix(n);
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    mix(w);
  }
  std::uint64_t w = 0;
  std::memcpy(&w, p, n);
  mix(w);
  return LineKey{Finish(a), Finish(b + 0x2545F4914F6CDD1Dull)};
}

std::string LogBytes(const Session& s) {
  if (!s.file.form.Plain()) {
    std::string bytes;
    FormedSave(s, AllRows(s)).Write([&bytes](std::string_view b) {
      bytes += b;
      return true;
    });
    return bytes;
  }
  std::string bytes;
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const EntryView e = s.View(i);
    const std::size_t used = bytes.size();
    bytes.resize(used + MaxLineSize(e, s.TagNames));
    bytes.resize(static_cast<std::size_t>(PutLine(bytes.data() + used, e, s.TagNames) - bytes.data()));
  }
  return bytes;
}

std::string SavedLine(const Session& s, const EntryView& e) { return LineOf(e, s.TagNames); }

Result SaveLogFile(Session& s, const std::string& path, bool viewOnly, SaveGuard* guard) {
  EntryStore& entries = s.EntryList;
  if (viewOnly && entries.empty()) return Result::FileSaveError();
  if (viewOnly && s.ViewMode != kViewAll && s.ViewIndex.empty()) return Result::FileSaveError();
  const std::vector<char> leftOut = viewOnly ? LeftOut(s) : std::vector<char>{};

  SafeFile file;
  if (!OpenSafeFile(file, path)) return Result::CantCreate(path, file.error);
  if (guard) file.expected = guard->expected;
  const auto commit = [&] {
    const bool ok = CommitSafeFile(file);
    if (guard) {
      guard->replacedMeanwhile = file.replacedMeanwhile;
      guard->written = file.written;
    }
    return ok;
  };
  if (!s.file.form.Plain()) {
    std::vector<std::size_t> rows;
    rows.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!leftOut.empty() && leftOut[i]) continue;
      if (entries[i].mark == kMarkInView) entries[i].mark = kMarkNone;
      rows.push_back(i);
    }
    const bool ok =
        FormedSave(s, std::move(rows)).Write([&file](std::string_view b) { return WriteSafeFile(file, b); });
    if (!ok || !commit()) return Result::CantCreate(path, file.error);
    return {};
  }
  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t used = 0;
  bool ok = true;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!leftOut.empty() && leftOut[i]) continue;
    if (entries[i].mark == kMarkInView) entries[i].mark = kMarkNone;
    if (!ok) continue;
    const EntryView e = entries.View(i);
    const std::size_t room = MaxLineSize(e, s.TagNames);
    if (buffer.size() - used < room) {
      ok = WriteSafeFile(file, std::string_view(buffer.data(), used));
      used = 0;
      if (buffer.size() < room) buffer.resize(room);
      if (!ok) continue;
    }
    used = static_cast<std::size_t>(PutLine(buffer.data() + used, e, s.TagNames) - buffer.data());
  }
  if (ok && used > 0) ok = WriteSafeFile(file, std::string_view(buffer.data(), used));
  if (!ok || !commit()) return Result::CantCreate(path, file.error);
  return {};
}

namespace {

// The TAB-separated fields of a line, its leading TABs skipped as the reader skips them.
std::vector<std::string_view> FieldsOf(std::string_view line) {
  while (!line.empty() && line.front() == lf::kSeparator) line.remove_prefix(1);
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find(lf::kSeparator);
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

std::string KeptLineNote(const Session& s, const EntryView& e) {
  const FileForm& form = s.file.form;
  const LineKey key = KeyOfEntry(e);
  const auto it = std::lower_bound(form.kept.begin(), form.kept.end(), key,
                                   [](const FileForm::Kept& k, const LineKey& x) { return k.key < x; });
  if (it == form.kept.end() || it->key != key) return {};
  std::string_view raw(form.keptBytes.data() + it->at, it->size - it->end);
  if (!raw.empty() && raw.back() == lf::kCarriageReturn) raw.remove_suffix(1);
  const std::string saved = SavedLine(s, e);
  const std::vector<std::string_view> was = FieldsOf(raw), is = FieldsOf(saved);
  std::string note;
  const auto add = [&note](const std::string& sentence) { note += (note.empty() ? "" : " ") + sentence; };
  if (was[0] != is[0]) {
    if (e.date == lf::kFallbackDate) return "The line '" + std::string(raw) + "' is replaced by this entry.";
    add("The date " + std::string(was[0]) + " is stored as " + std::string(is[0]) + ".");
  }
  if (was.size() < 3 || was[2] != is[2])
    add("The number " + (was.size() < 3 ? std::string("(none)") : std::string(was[2])) + " is stored as " +
        std::string(is[2]) + ".");
  if (note.empty()) add("The line '" + std::string(raw) + "' is stored in Brivo's form.");
  return note;
}

std::size_t ViewOnlyLineCount(const Session& s) {
  if (s.ViewMode != kViewAll && s.ViewIndex.empty()) return 0;
  const std::vector<char> leftOut = LeftOut(s);
  return s.EntryList.size() - static_cast<std::size_t>(std::count(leftOut.begin(), leftOut.end(), 1));
}

}  // namespace brivo
