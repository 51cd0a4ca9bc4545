// SPDX-License-Identifier: MIT
#include "core/reminders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <system_error>

#include "core/base/calendar.h"
#include "core/file/fileaccess.h"
#include "core/file/safefile.h"
#include "core/model/session.h"
#include "core/rules/tagstats.h"

namespace brivo {

namespace {

// Predicts from the entries' days when tags are due again, words the notifications and keeps a
// file of the names already told today. DueReminders picks the tags and writes their summaries;
// NotificationsOf limits their number and fills in the bodies. The file holds lines of a date, a
// TAB and a name, and NotifiedOn reads back just those of the given day. ClaimReminders adds names
// under a lock and returns the new ones, and ReleaseReminders takes names out again.
std::string IsoDate(int day) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string Days(int n) { return n == 1 ? "1 day" : std::to_string(n) + " days"; }

// late counts days past the due day, so it is negative before it: -3 gives "is due in 3 days".
std::string Summary(const std::string& name, int late) {
  if (late > 0) return name + " is overdue by " + Days(late);
  if (late == 0) return name + " is due today";
  if (late == -1) return name + " is due tomorrow";
  return name + " is due in " + Days(-late);
}

// "usually every 26 to 29 days" where the history has a spread, else the mean interval.
std::string UsualInterval(const TagStats& t, int today) {
  std::string window = DueWindowText(t, today);
  // What stands before the colon is the phrase wanted; a text without a colon falls through to the
  // mean.
  if (const std::size_t colon = window.find(':'); colon != std::string::npos) return window.substr(0, colon);
  // Needs a count of at least 2, which DueReminders ensures by passing over tags with fewer
  // entries. Three entries spanning 60 days give 60 / 2 = 30.
  const int mean = (t.lastDay - t.firstDay) / (t.count - 1);
  return "every " + Days(mean) + " on average";
}

constexpr std::size_t kMaxRecordBytes = 1 << 20;  // a day's tags; anything larger is not ours

// The bodies of reminders, from the histories of their tags read in one pass.
void FillBodies(const Session& s, std::vector<Reminder>& out) {
  std::vector<int> slot(s.TagNames.size(), -1);  // the tag's place in `out`
  for (std::size_t k = 0; k < out.size(); ++k)
    if (out[k].tag > 0 && static_cast<std::size_t>(out[k].tag) < slot.size())
      slot[static_cast<std::size_t>(out[k].tag)] = static_cast<int>(k);
  std::vector<TagHistory> histories(out.size());
  for (std::size_t i = 0; i < s.EntryList.size() && !out.empty(); ++i) {
    const std::span<const int> tags = s.Tags(i);
    for (auto t = tags.begin(); t != tags.end(); ++t) {
      if (*t <= 0 || static_cast<std::size_t>(*t) >= slot.size() || slot[static_cast<std::size_t>(*t)] < 0)
        continue;
      // Counts an entry once per tag: in {4, 9, 4} the search for the last 4 stops at the first
      // one, so it is skipped.
      if (std::find(tags.begin(), t, *t) != t) continue;
      histories[static_cast<std::size_t>(slot[static_cast<std::size_t>(*t)])].entries.push_back(
          static_cast<int>(i));
    }
  }
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k].tag <= 0) continue;
    TagHistory& h = histories[k];
    // The entry list may be in any order, while the history is wanted by day. Entries of one day
    // keep their list order. Days and numbers are copied after the sort, so that the three vectors
    // match index by index.
    std::stable_sort(h.entries.begin(), h.entries.end(), [&s](int a, int b) {
      return s.EntryList[static_cast<std::size_t>(a)].day < s.EntryList[static_cast<std::size_t>(b)].day;
    });
    for (const int e : h.entries) {
      h.days.push_back(s.EntryList[static_cast<std::size_t>(e)].day);
      h.numbers.push_back(s.EntryList[static_cast<std::size_t>(e)].number);
    }
    out[k].body = "Due " + IsoDate(out[k].dueDay) + ", the last on " + IsoDate(out[k].lastDay) + "; " +
                  UsualInterval(StatsOfHistory(s, out[k].tag, h), s.Today) + ".";
  }
}

}  // namespace

// within is the number of days to look ahead of s.Today: 0 gives the tags due today or overdue, a
// negative value just overdue ones.
std::vector<Reminder> DueReminders(const Session& s, int within) {
  // One pass for every tag's first and last day (the list may be in any order); the full
  // statistics only for the few that are due. The window asks every minute.
  struct Span {
    int first = 0, last = 0, count = 0;
  };
  std::vector<Span> spans(s.TagNames.size());
  for (std::size_t i = 0; i < s.EntryList.size(); ++i) {
    const int day = s.EntryList[i].day;
    const std::span<const int> tags = s.Tags(i);
    for (auto t = tags.begin(); t != tags.end(); ++t) {
      if (*t <= 0 || static_cast<std::size_t>(*t) >= spans.size()) continue;
      if (std::find(tags.begin(), t, *t) != t) continue;  // named twice: one entry still
      Span& span = spans[static_cast<std::size_t>(*t)];
      span.first = span.count == 0 ? day : std::min(span.first, day);
      span.last = span.count == 0 ? day : std::max(span.last, day);
      span.count += 1;
    }
  }
  std::vector<Reminder> out;
  const std::string& prefix = s.options.NextHeader;
  // Added as long long, so that a large within cannot overflow an int.
  const long long last = static_cast<long long>(s.Today) + within;
  for (const auto& [name, tag] : s.TagMap) {
    if (tag <= 0 || static_cast<std::size_t>(tag) >= spans.size()) continue;
    const Span& span = spans[static_cast<std::size_t>(tag)];
    // One entry has no interval, and the mean below would divide by zero.
    if (span.count < 2) continue;
    // As the Next view predicts: the last day plus the mean interval, truncated.
    const int predicted = span.last + (span.last - span.first) / (span.count - 1);
    if (predicted > last || (!prefix.empty() && !name.starts_with(prefix))) continue;
    Reminder r;
    r.tag = tag;
    r.name = name;
    r.dueDay = predicted;
    // With entries on days 100, 110 and 125 the prediction is 125 + 25 / 2 = 137, so day 140 gives
    // 3 days late and day 135 gives -2.
    r.daysLate = s.Today - predicted;
    r.summary = Summary(name, r.daysLate);
    r.lastDay = span.last;
    out.push_back(std::move(r));
  }
  // The most overdue come first; equally late tags keep the order of TagMap.
  std::stable_sort(out.begin(), out.end(),
                   [](const Reminder& a, const Reminder& b) { return a.daysLate > b.daysLate; });
  return out;
}

std::vector<Reminder> NotificationsOf(const Session& s, std::vector<Reminder> due) {
  if (due.size() <= kMaxNotifications) {
    FillBodies(s, due);
    return due;
  }
  Reminder rest;
  // The summary takes one of the kMaxNotifications places, so a single tag over the limit already
  // leaves two to share it.
  const std::size_t more = due.size() - (kMaxNotifications - 1);
  rest.summary = std::to_string(more) + " more tags are due";
  for (std::size_t i = kMaxNotifications - 1; i < due.size(); ++i) {
    // The loop starts at kMaxNotifications - 1, so at most nine names are written out before the
    // dots.
    if (i >= kMaxNotifications + 8) {
      rest.body += ", ...";
      break;
    }
    rest.body += (rest.body.empty() ? "" : ", ") + due[i].name;
  }
  rest.body += ".";
  // Cut down only now, because the loop above reads the names from the tail. The summary is added
  // after FillBodies, as its body is already written.
  due.resize(kMaxNotifications - 1);
  FillBodies(s, due);
  due.push_back(std::move(rest));
  return due;
}

std::string StateFolder() {
  // This folder is the one place that decides; a later shared state folder replaces it.
  const auto absolute = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    // An unset, empty or relative value counts as missing; a relative one would make the folder
    // depend on the working directory.
    return v && *v && std::filesystem::path(v).is_absolute() ? std::string(v) : std::string();
  };
  if (std::string xdg = absolute("XDG_STATE_HOME"); !xdg.empty()) return xdg + "/brivo";
  if (std::string local = absolute("LOCALAPPDATA"); !local.empty()) return local + "/brivo";
  if (std::string home = absolute("HOME"); !home.empty()) return home + "/.local/state/brivo";
  // With no usable variable the path stays empty, and the functions below then record nothing.
  return {};
}

std::string NotifiedRecordPath() {
  const std::string folder = StateFolder();
  return folder.empty() ? std::string() : folder + "/notified";
}

// A missing, oversized or unreadable file gives an empty set, the same as a day on which nothing
// was told.
std::set<std::string> NotifiedOn(const std::string& path, int today) {
  std::set<std::string> names;
  std::error_code ec;
  // Never a FIFO or a device: opening one could block or read without end.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) ||
      std::filesystem::file_size(path, ec) > kMaxRecordBytes || ec)
    return names;
  std::ifstream in(path, std::ios::binary);
  // The TAB belongs to the prefix, so the rest of a matching line is the name alone.
  const std::string day = IsoDate(today) + '\t';
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(day)) names.insert(line.substr(day.size()));
  return names;
}

namespace {

void MakeRecordFolder(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // Permissions are set just on a folder made here; one that exists keeps its own. Errors are
  // dropped, so callers learn of trouble when the record cannot be written.
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    // Which tags are due says something of the user's life: theirs alone.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
}

bool WriteRecord(const std::string& path, int today, const std::set<std::string>& all) {
  MakeRecordFolder(path);
  std::string text;
  const std::string day = IsoDate(today) + '\t';
  // The text holds today's lines alone, so names from earlier days are not carried over.
  for (const std::string& name : all) text += day + name + '\n';
  SafeFile f;
  if (!OpenSafeFile(f, path) || !WriteSafeFile(f, text)) return false;
  return CommitSafeFile(f);
}

// How long a check waits for another program's check of the same record.
constexpr int kRecordLockWaitMs = 2000;

}  // namespace

bool RecordNotified(const std::string& path, int today, const std::vector<std::string>& names) {
  if (path.empty()) return false;
  // WriteRecord writes only the set it is given, so the names told earlier today have to be read
  // and merged first.
  std::set<std::string> all = NotifiedOn(path, today);
  all.insert(names.begin(), names.end());
  return WriteRecord(path, today, all);
}

// Without a path or a lock the new names are still returned, but recorded is false, so the caller
// can tell that the claim was not kept.
Claimed ClaimReminders(const std::string& path, int today, const std::vector<std::string>& names) {
  Claimed out;
  LogLock lock;
  // The folder has to be made before locking, since WriteRecord would get to it only after the
  // lock is taken.
  if (!path.empty()) MakeRecordFolder(path);
  const bool locked = !path.empty() && LockLog(lock, path, kRecordLockWaitMs);
  std::set<std::string> all = NotifiedOn(path, today);
  // insert reports whether a name was new, so names told earlier today and repeats within names
  // are both left out: {a, b, a} with a on record returns b.
  for (const std::string& name : names)
    if (all.insert(name).second) out.names.push_back(name);
  // When there is nothing new, the file is left untouched and the claim still counts as recorded.
  out.recorded = locked && (out.names.empty() || WriteRecord(path, today, all));
  return out;
}

void ReleaseReminders(const std::string& path, int today, const std::vector<std::string>& names) {
  if (path.empty() || names.empty()) return;
  LogLock lock;
  // If the lock is not obtained in time, the names stay on record as told for today.
  if (!LockLog(lock, path, kRecordLockWaitMs)) return;
  std::set<std::string> all = NotifiedOn(path, today);
  for (const std::string& name : names) all.erase(name);
  std::error_code ec;
  if (all.empty())
    std::filesystem::remove(path, ec);  // nothing told today: as if never looked
  else
    WriteRecord(path, today, all);
}

}  // namespace brivo
