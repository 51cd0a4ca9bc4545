// SPDX-License-Identifier: MIT
// The ics command through libical, which folds the lines and escapes the texts.
#include <libical/ical.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/ics.h"
#include "core/base/calendar.h"
#include "core/base/text.h"
#include "core/file/safefile.h"
#include "core/model/session.h"
#include "core/rules/nextlist.h"
#include "core/rules/tagstats.h"

#ifndef BRIVO_VERSION
#define BRIVO_VERSION "unknown"
#endif

namespace brivo::cli {

namespace {

// FNV-1a, 64 bits: the same name gives the same UID on every run and every machine.
std::uint64_t NameHash(std::string_view name) {
  // An empty name returns this starting value unchanged; other constants would give every tag a
  // new UID, and calendars would add second events.
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char c : name) {
    // Without the cast, a byte from 0x80 up would be sign-extended where char is signed, and the
    // hash would differ between machines.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3u;
  }
  return h;
}

std::string Uid(std::string_view tag) {
  char text[64];
  std::snprintf(text, sizeof text, "tag-%016" PRIx64 "@brivo", NameHash(tag));
  return text;
}

// With is_date set the value is a day without a time, which makes the event all-day.
icaltimetype DateOf(int day) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  icaltimetype t = icaltime_null_date();
  t.year = d.year;
  t.month = d.month;
  t.day = d.day;
  t.is_date = 1;
  return t;
}

std::string DateText(int day) {
  const SplitDate d = SplitDateKey(DateKeyOfDayNumber(day));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

// The moment of this run in UTC: the session's local clock (--now, or the real one) as
// the system's time zone reads it.
icaltimetype StampOf(const SystemTime& now) {
  std::tm local{};
  local.tm_year = now.year - 1900;
  local.tm_mon = now.month - 1;
  local.tm_mday = now.day;
  local.tm_hour = now.hour;
  local.tm_min = now.minute;
  local.tm_sec = now.second;
  // A negative value lets mktime work out whether daylight saving time applies at that moment.
  local.tm_isdst = -1;
  return icaltime_from_timet_with_zone(std::mktime(&local), 0, icaltimezone_get_utc_timezone());
}

std::string Days(int n) { return n == 1 ? "1 day" : std::to_string(n) + " days"; }

// Expects a row with count above 0: count is the number of intervals, so entries are one more, and
// r.day is the predicted day, one interval after the last entry. With count 3, interval 7 and the
// day of 2024-05-15 it gives "every 7 days on average; 4 entries, the last on 2024-05-08".
std::string Description(const NextRow& r) {
  const int entries = r.count + 1;
  return "every " + std::to_string(r.interval) + (r.interval == 1 ? " day" : " days") + " on average; " +
         std::to_string(entries) + " entries, the last on " + DateText(r.day - r.interval) + "; total " +
         std::to_string(r.numberSum);
}

struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// One tag's event: on today when it is due or overdue, over its usual window where it has
// one still ahead, else on its predicted day.
struct EventPlan {
  int first = 0;  // DayNumbers, the last one inclusive
  int last = 0;
  std::string summary;
  std::string description;
};

EventPlan PlanOf(const NextRow& r, const std::string& tag, const TagStats* stats, int today) {
  EventPlan p;
  p.first = p.last = r.day;
  p.summary = tag;
  p.description = Description(r);
  const int late = today - r.day;
  if (late >= 0) {
    p.first = p.last = today;
    p.summary = tag + (late == 0 ? ": due today" : ": overdue by " + Days(late));
    p.description = "due on " + DateText(r.day) + "; " + p.description;
    return p;
  }
  if (stats && stats->intervals.hasSpread && stats->windowLastDay >= today) {
    p.first = std::max(std::min(stats->windowFirstDay, r.day), today);
    p.last = std::max(stats->windowLastDay, r.day);
    const std::string window = DueWindowText(*stats, today);
    p.description += "; " + window.substr(0, window.find(':'));
  }
  return p;
}

// A display alarm at minute `at` of the event's first day.
icalcomponent* AlarmAt(int at, const std::string& text) {
  icalcomponent* alarm = icalcomponent_new_valarm();
  icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
  icalcomponent_add_property(alarm, icalproperty_new_description(text.c_str()));
  icaltriggertype trigger = icaltriggertype_from_int(at * 60);
  icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
  return alarm;
}

bool WriteAll(FILE* out, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace

std::string IcsText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Unit u = NextUtf8Char(text);
    if (!u.valid) {
      out += "\xEF\xBF\xBD";  // U+FFFD
    } else if (u.length == 1 && (u.code < 0x20 || u.code == 0x7F) && u.code != '\t') {
      // A control character is not TEXT; a tab is.
    } else {
      out.append(text.substr(0, u.length));
    }
    text.remove_prefix(u.length);
  }
  return out;
}

int RunIcs(Session& s, const CliOptions& o) {
  s.RefreshToday();
  std::unique_ptr<icalcomponent, ComponentDeleter> calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(),
                             icalproperty_new_prodid("-//ovanta//Brivo " BRIVO_VERSION "//EN"));
  icalproperty* name = icalproperty_new_x("Brivo");
  icalproperty_set_x_name(name, "X-WR-CALNAME");
  icalcomponent_add_property(calendar.get(), name);

  const icaltimetype stamp = StampOf(s.Now);
  std::map<int, TagStats> stats;
  for (const TagStats& t : StatsOfAllTags(s)) stats.emplace(t.tag, t);
  if (BuildNextList(s, s.Today, 0) >= 0) {
    for (const NextRow& r : s.NextList) {
      if (r.tag == 0 || r.count <= 0) continue;
      const std::string tag = IcsText(s.TagNames[static_cast<std::size_t>(r.tag)]);
      const auto found = stats.find(r.tag);
      const EventPlan plan = PlanOf(r, tag, found == stats.end() ? nullptr : &found->second, s.Today);
      icalcomponent* event = icalcomponent_new_vevent();
      // The UID from the name as stored: the same event whatever the cleaning above does.
      icalcomponent_add_property(
          event, icalproperty_new_uid(Uid(s.TagNames[static_cast<std::size_t>(r.tag)]).c_str()));
      icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
      icalcomponent_add_property(event, icalproperty_new_dtstart(DateOf(plan.first)));
      icalcomponent_add_property(event, icalproperty_new_dtend(DateOf(plan.last + 1)));
      icalcomponent_add_property(event, icalproperty_new_summary(plan.summary.c_str()));
      icalcomponent_add_property(event, icalproperty_new_description(plan.description.c_str()));
      icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
      if (o.alarmMinute) icalcomponent_add_component(event, AlarmAt(*o.alarmMinute, plan.summary));
      icalcomponent_add_component(calendar.get(), event);
    }
  }

  char* text = icalcomponent_as_ical_string_r(calendar.get());
  if (text == nullptr) return Fail("cannot write the calendar");
  const std::string_view bytes(text);
  bool written = false;
  if (o.output.empty()) {
    written = WriteAll(stdout, bytes);
  } else {
    // A calendar program reading the file meanwhile sees the old one or the new one whole,
    // never a part, and a failed run leaves the old one.
    SafeFile f;
    written = OpenSafeFile(f, o.output) && WriteSafeFile(f, bytes) && CommitSafeFile(f);
    if (!written) {
      icalmemory_free_buffer(text);
      return Fail("cannot write '" + o.output + "': " + std::strerror(f.error ? f.error : EIO));
    }
  }
  icalmemory_free_buffer(text);
  return written ? kDone : Fail("cannot write the output");
}

}  // namespace brivo::cli
