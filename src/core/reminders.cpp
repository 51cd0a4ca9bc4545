#include "core/reminders.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/base/calendar.h"
#include "core/file/safefile.h"
#include "core/model/session.h"
#include "core/rules/tagstats.h"

namespace brivo {

namespace {

std::string IsoDate(int day) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

std::string Days(int n) { return n == 1 ? "1 day" : std::to_string(n) + " days"; }

std::string Summary(const std::string& name, int late) {
  if (late > 0) return name + " is overdue by " + Days(late);
  if (late == 0) return name + " is due today";
  if (late == -1) return name + " is due tomorrow";
  return name + " is due in " + Days(-late);
}

// "usually every 26 to 29 days" where the history has a spread, else the mean interval.
std::string UsualInterval(const TagStats& t, int today) {
  std::string window = DueWindowText(t, today);
  if (const std::size_t colon = window.find(':'); colon != std::string::npos) return window.substr(0, colon);
  const int mean = (t.lastDay - t.firstDay) / (t.count - 1);
  return "every " + Days(mean) + " on average";
}

constexpr std::size_t kMaxRecordBytes = 1 << 20;  // a day's tags; anything larger is not ours

}  // namespace

std::vector<Reminder> DueReminders(const Session& s, int within) {
  std::vector<Reminder> out;
  const std::string& prefix = s.options.NextHeader;
  const long long last = static_cast<long long>(s.Today) + within;
  for (const TagStats& t : StatsOfAllTags(s)) {
    if (t.count < 2 || t.predictedDay > last) continue;
    const std::string& name = s.TagNames[static_cast<std::size_t>(t.tag)];
    if (!prefix.empty() && !name.starts_with(prefix)) continue;
    Reminder r;
    r.tag = t.tag;
    r.name = name;
    r.dueDay = t.predictedDay;
    r.daysLate = s.Today - t.predictedDay;
    r.summary = Summary(name, r.daysLate);
    r.body = "Due " + IsoDate(t.predictedDay) + ", the last on " + IsoDate(t.lastDay) + "; " +
             UsualInterval(t, s.Today) + ".";
    out.push_back(std::move(r));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Reminder& a, const Reminder& b) { return a.daysLate > b.daysLate; });
  return out;
}

std::string StateFolder() {
  // This folder is the one place that decides; a later shared state folder replaces it.
  const auto absolute = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v && *v && std::filesystem::path(v).is_absolute() ? std::string(v) : std::string();
  };
  if (std::string xdg = absolute("XDG_STATE_HOME"); !xdg.empty()) return xdg + "/brivo";
  if (std::string local = absolute("LOCALAPPDATA"); !local.empty()) return local + "/brivo";
  if (std::string home = absolute("HOME"); !home.empty()) return home + "/.local/state/brivo";
  return {};
}

std::string NotifiedRecordPath() {
  const std::string folder = StateFolder();
  return folder.empty() ? std::string() : folder + "/notified";
}

std::set<std::string> NotifiedOn(const std::string& path, int today) {
  std::set<std::string> names;
  std::error_code ec;
  // Never a FIFO or a device: opening one could block or read without end.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec) ||
      std::filesystem::file_size(path, ec) > kMaxRecordBytes || ec)
    return names;
  std::ifstream in(path, std::ios::binary);
  const std::string day = IsoDate(today) + '\t';
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(day)) names.insert(line.substr(day.size()));
  return names;
}

bool RecordNotified(const std::string& path, int today, const std::vector<std::string>& names) {
  if (path.empty()) return false;
  std::set<std::string> all = NotifiedOn(path, today);
  all.insert(names.begin(), names.end());
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    // Which tags are due says something of the user's life: theirs alone.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  std::string text;
  const std::string day = IsoDate(today) + '\t';
  for (const std::string& name : all) text += day + name + '\n';
  SafeFile f;
  if (!OpenSafeFile(f, path) || !WriteSafeFile(f, text)) return false;
  return CommitSafeFile(f);
}

}  // namespace brivo
