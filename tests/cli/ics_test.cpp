// SPDX-License-Identifier: MIT
// The calendar brivo-cli writes, read back with libical: one all-day event per predicted
// tag, the texts as they are in the log, due and overdue tags on today.

#include <libical/ical.h>
#include <stdio.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

struct Event {
  std::string uid;
  std::string day;  // YYYYMMDD of DTSTART
  std::string end;  // YYYYMMDD of DTEND (exclusive)
  std::string description;
  int alarms = 0;
  int alarmSeconds = 0;  // the first alarm's trigger after the start
};

std::string Day(const icaltimetype& t) {
  char day[16];
  snprintf(day, sizeof day, "%04d%02d%02d", t.year, t.month, t.day);
  return day;
}

// Runs brivo-cli with the test's fixed clock and no settings; its stdout.
std::string RunCli(const std::string& args, int* status = nullptr) {
  const std::string command =
      "HOME=/nonexistent XDG_CONFIG_HOME=/nonexistent TZ=UTC '" + std::string(BRIVO_CLI) + "' " + args;
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int s = pclose(p);
  if (status) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return out;
}

// Runs brivo-cli's ics on a fixture log with the test's fixed clock and no settings.
std::string IcsOf(const std::string& fixture) {
  return RunCli("--file '" + std::string(BRIVO_CLI_DATA) + "/" + fixture + "' --now 2024-06-19T12:00 ics");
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
  // libical's own checks of what RFC 5545 requires of each component.
  EXPECT_EQ(icalrestriction_check(calendar.get()), 1) << text;
  for (icalcomponent* e = icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT); e;
       e = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
    const icaltimetype start = icalcomponent_get_dtstart(e);
    const icaltimetype end = icalcomponent_get_dtend(e);
    EXPECT_TRUE(start.is_date);
    EXPECT_TRUE(end.is_date);
    EXPECT_LT(icaltime_compare_date_only(start, end), 0);
    EXPECT_FALSE(icaltime_is_null_time(icalcomponent_get_dtstamp(e)));
    Event ev{icalcomponent_get_uid(e), Day(start), Day(end), icalcomponent_get_description(e)};
    for (icalcomponent* a = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(e, ICAL_VALARM_COMPONENT)) {
      if (ev.alarms++ == 0) {
        icalproperty* trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        EXPECT_NE(trigger, nullptr);
        if (trigger) ev.alarmSeconds = icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration);
        EXPECT_EQ(icalproperty_get_action(icalcomponent_get_first_property(a, ICAL_ACTION_PROPERTY)),
                  ICAL_ACTION_DISPLAY);
      }
    }
    events[icalcomponent_get_summary(e)] = ev;
  }
  return events;
}

TEST(IcsTest, OneAllDayEventPerTagWithAPrediction) {
  const auto events = Events(IcsOf("log.txt"));
  // spa, used once, predicts nothing.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events.at("sport").day, "20240626");
  EXPECT_EQ(events.at("sport").end, "20240627");
  EXPECT_EQ(events.at("sport").description,
            "every 7 days on average; 3 entries, the last on 2024-06-19; total 8");
  EXPECT_EQ(events.at("Health").day, "20241118");
  EXPECT_NE(events.at("sport").uid, events.at("Health").uid);
  EXPECT_EQ(events.at("sport").alarms, 0);
}

TEST(IcsTest, TextsReadBackAsInTheLog) {
  const auto events = Events(IcsOf("quoting.txt"));
  ASSERT_EQ(events.size(), 3u);
  for (const char* tag : {"tea, hot;cup: overdue by 4 days", "back\\slash", "\xC3\xBCml"})
    EXPECT_EQ(events.count(tag), 1u) << tag;
  EXPECT_EQ(events.at("back\\slash").day, "20240622");
}

TEST(IcsTest, AnEmptyCalendarWithoutPredictions) {
  const auto events = Events(IcsOf("wide.txt"));
  EXPECT_TRUE(events.empty());
}

// One tag's history, as log lines before 2027-01-02 (today in every case).
struct IcsCase {
  const char* name;
  const char* log;
  const char* args;  // after "ics"
  const char* summary;
  const char* day;
  const char* end;
  const char* description;  // a part of it
  int alarmSeconds;         // -1: no alarm
};

void PrintTo(const IcsCase& c, std::ostream* os) { *os << c.name; }

class IcsCases : public ::testing::TestWithParam<IcsCase> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("brivo-ics-" + std::to_string(getpid()) + "-" + GetParam().name);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_P(IcsCases, EventAsExpected) {
  const IcsCase& c = GetParam();
  const std::filesystem::path log = dir_ / "log.txt";
  std::ofstream(log, std::ios::binary) << c.log;
  const auto events = Events(RunCli("--file '" + log.string() + "' --now 2027-01-02T08:00 ics " + c.args));
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(events.count(c.summary), 1u) << events.begin()->first;
  const Event& e = events.at(c.summary);
  EXPECT_EQ(e.day, c.day);
  EXPECT_EQ(e.end, c.end);
  EXPECT_NE(e.description.find(c.description), std::string::npos) << e.description;
  EXPECT_EQ(e.alarms, c.alarmSeconds < 0 ? 0 : 1);
  if (c.alarmSeconds >= 0) {
    EXPECT_EQ(e.alarmSeconds, c.alarmSeconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, IcsCases,
    ::testing::Values(
        IcsCase{"Overdue", "2026-12-01\tf\t30\tfuel\n2026-12-15\tf\t30\tfuel\n", "",
                "fuel: overdue by 4 days", "20270102", "20270103", "due on 2026-12-29; every 14 days", -1},
        IcsCase{"DueToday", "2026-12-31\tt\t0\ttea\n2027-01-01\tt\t0\ttea\n", "", "tea: due today",
                "20270102", "20270103", "due on 2027-01-02", -1},
        IcsCase{"Ahead", "2026-12-30\tr\t0\tsport\n2027-01-01\tr\t0\tsport\n", "", "sport", "20270103",
                "20270104", "every 2 days on average", -1},
        // Intervals 1 13 14 13 14: the mean says 01/06, the window 01/08 to 01/09.
        IcsCase{"DueWindow",
                "2026-11-01\tc\t0\thaircut\n2026-11-02\tc\t0\thaircut\n2026-11-15\tc\t0\thaircut\n"
                "2026-11-29\tc\t0\thaircut\n2026-12-12\tc\t0\thaircut\n2026-12-26\tc\t0\thaircut\n",
                "", "haircut", "20270106", "20270110", "usually every 13 to 14 days", -1},
        IcsCase{"Alarm", "2026-12-01\tf\t30\tfuel\n2026-12-15\tf\t30\tfuel\n", "--alarm 9:00",
                "fuel: overdue by 4 days", "20270102", "20270103", "due on", 9 * 3600},
        IcsCase{"AlarmLate", "2026-12-30\tr\t0\tsport\n2027-01-01\tr\t0\tsport\n", "--alarm 23:59", "sport",
                "20270103", "20270104", "", 23 * 3600 + 59 * 60},
        // Not TEXT: ill-formed UTF-8 becomes U+FFFD (a byte that starts no character, as
        // everywhere), control characters go.
        IcsCase{"IllFormedText",
                "2026-12-30\tr\t0\tb\xFF\xE2\x82"
                "a\x01r\x1b\n2027-01-01\tr\t0\tb\xFF\xE2\x82"
                "a\x01r\x1b\n",
                "",
                "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                "ar",
                "20270103", "20270104", "", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IcsTest, BadAlarmsAreUsageErrors) {
  for (const char* bad : {"9", "24:00", "9:60", "-1:00", "9:5", "a:00", "9:00x"}) {
    int status = 0;
    RunCli("--file /nonexistent ics --alarm '" + std::string(bad) + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 2) << bad;
  }
}

// --output replaces the file whole, and a run that fails leaves the calendar there.
TEST(IcsTest, OutputReplacesTheFileOnlyWhenWritten) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("brivo-ics-out-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path out = dir / "brivo.ics";
  std::ofstream(out) << "old calendar";
  int status = 0;
  EXPECT_EQ(RunCli("--file '" + std::string(BRIVO_CLI_DATA) +
                       "/log.txt' --now 2024-06-19T12:00 ics --output '" + out.string() + "'",
                   &status),
            "");
  EXPECT_EQ(status, 0);
  std::ifstream in(out, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(Events(text).size(), 2u);
  // A log that cannot be read: no calendar is written, the old one stays.
  RunCli("--file /nonexistent/log.txt ics --output '" + out.string() + "' 2>/dev/null", &status);
  EXPECT_EQ(status, 1);
  std::ifstream again(out, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), text);
  // A folder that is not there: a failure, said so.
  RunCli("--file '" + std::string(BRIVO_CLI_DATA) + "/log.txt' ics --output '" +
             (dir / "no" / "x.ics").string() + "' 2>/dev/null",
         &status);
  EXPECT_EQ(status, 1);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left
  std::filesystem::remove_all(dir);
}

}  // namespace
