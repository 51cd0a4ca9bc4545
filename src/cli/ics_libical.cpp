// SPDX-License-Identifier: MIT
// The ics command through libical, which folds the lines and escapes the texts.
#include <libical/ical.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/ics.h"
#include "core/base/calendar.h"
#include "core/model/session.h"
#include "core/rules/nextlist.h"

#ifndef BRIVO_VERSION
#define BRIVO_VERSION "unknown"
#endif

namespace brivo::cli {

namespace {

// FNV-1a, 64 bits: the same name gives the same UID on every run and every machine.
std::uint64_t NameHash(std::string_view name) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (const char c : name) {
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
  local.tm_isdst = -1;
  return icaltime_from_timet_with_zone(std::mktime(&local), 0, icaltimezone_get_utc_timezone());
}

std::string Description(const NextRow& r) {
  const int entries = r.count + 1;
  return "every " + std::to_string(r.interval) + (r.interval == 1 ? " day" : " days") + " on average; " +
         std::to_string(entries) + " entries, the last on " + DateText(r.day - r.interval) + "; total " +
         std::to_string(r.numberSum);
}

struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

}  // namespace

int RunIcs(Session& s, const CliOptions&) {
  s.RefreshToday();
  std::unique_ptr<icalcomponent, ComponentDeleter> calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(),
                             icalproperty_new_prodid("-//ovanta//Brivo " BRIVO_VERSION "//EN"));
  icalproperty* name = icalproperty_new_x("Brivo");
  icalproperty_set_x_name(name, "X-WR-CALNAME");
  icalcomponent_add_property(calendar.get(), name);

  const icaltimetype stamp = StampOf(s.Now);
  if (BuildNextList(s, s.Today, 0) >= 0) {
    for (const NextRow& r : s.NextList) {
      if (r.tag == 0 || r.count <= 0) continue;
      const std::string& tag = s.TagNames[static_cast<std::size_t>(r.tag)];
      icalcomponent* event = icalcomponent_new_vevent();
      icalcomponent_add_property(event, icalproperty_new_uid(Uid(tag).c_str()));
      icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
      icalcomponent_add_property(event, icalproperty_new_dtstart(DateOf(r.day)));
      icalcomponent_add_property(event, icalproperty_new_dtend(DateOf(r.day + 1)));
      icalcomponent_add_property(event, icalproperty_new_summary(tag.c_str()));
      icalcomponent_add_property(event, icalproperty_new_description(Description(r).c_str()));
      icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
      icalcomponent_add_component(calendar.get(), event);
    }
  }

  char* text = icalcomponent_as_ical_string_r(calendar.get());
  if (text == nullptr) return Fail("cannot write the calendar");
  const std::size_t size = std::char_traits<char>::length(text);
  const bool written = std::fwrite(text, 1, size, stdout) == size && std::fflush(stdout) == 0;
  icalmemory_free_buffer(text);
  return written ? kDone : Fail("cannot write the output");
}

}  // namespace brivo::cli
