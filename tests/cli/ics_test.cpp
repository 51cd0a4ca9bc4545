// SPDX-License-Identifier: MIT
// The calendar brivo-cli writes, read back with libical: one all-day event per predicted
// tag, the texts as they are in the log.

#include <libical/ical.h>
#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

struct Event {
  std::string uid;
  std::string day;  // YYYYMMDD
  std::string description;
};

// Runs brivo-cli's ics on a fixture log with the test's fixed clock and no settings.
std::string IcsOf(const std::string& fixture) {
  const std::string command = "HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent TZ=UTC '" +
                              std::string(BRIVO_CLI) + "' --file '" + BRIVO_CLI_DATA + "/" + fixture +
                              "' --now 2024-06-19T12:00 ics";
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
  return out;
}

// The events by SUMMARY; fails the test on anything libical does not take as a calendar.
std::map<std::string, Event> Events(const std::string& text) {
  std::map<std::string, Event> events;
  std::unique_ptr<icalcomponent, void (*)(icalcomponent*)> calendar(icalparser_parse_string(text.c_str()),
                                                                    icalcomponent_free);
  EXPECT_NE(calendar, nullptr);
  if (!calendar) return events;
  EXPECT_EQ(icalcomponent_isa(calendar.get()), ICAL_VCALENDAR_COMPONENT);
  EXPECT_EQ(icalcomponent_count_errors(calendar.get()), 0) << text;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
    const icaltimetype start = icalcomponent_get_dtstart(e);
    const icaltimetype end = icalcomponent_get_dtend(e);
    EXPECT_TRUE(start.is_date);
    EXPECT_EQ(icaltime_compare_date_only(icaltime_add(start, icaldurationtype_from_int(86400)), end), 0);
    EXPECT_FALSE(icaltime_is_null_time(icalcomponent_get_dtstamp(e)));
    char day[16];
    snprintf(day, sizeof day, "%04d%02d%02d", start.year, start.month, start.day);
    events[icalcomponent_get_summary(e)] = {icalcomponent_get_uid(e), day, icalcomponent_get_description(e)};
  }
  return events;
}

TEST(IcsTest, OneAllDayEventPerTagWithAPrediction) {
  const auto events = Events(IcsOf("log.txt"));
  // spa, used once, predicts nothing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events.at("sport").day, "20240626");
  EXPECT_EQ(events.at("sport").description,
            "every 7 days on average; 3 entries, the last on 2024-06-19; total 8");
  EXPECT_EQ(events.at("Health").day, "20241118");
  EXPECT_NE(events.at("sport").uid, events.at("Health").uid);
}

TEST(IcsTest, TextsReadBackAsInTheLog) {
  const auto events = Events(IcsOf("quoting.txt"));
  ASSERT_EQ(events.size(), 3u);
  for (const char* tag : {"tea, hot;cup", "back\\slash", "\xC3\xBCml"})
    EXPECT_EQ(events.count(tag), 1u) << tag;
  EXPECT_EQ(events.at("back\\slash").day, "20240622");
}

TEST(IcsTest, AnEmptyCalendarWithoutPredictions) {
  const auto events = Events(IcsOf("wide.txt"));
  EXPECT_TRUE(events.empty());
}

}  // namespace
