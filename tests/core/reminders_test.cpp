// SPDX-License-Identifier: MIT
#include "core/reminders.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/base/calendar.h"
#include "core/model/ordering.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

// Today is 2024-06-19 (the fixture's clock).
class RemindersTest : public testing::CoreTest {
 protected:
  void Entries(const std::string& tag, const std::vector<int>& daysBeforeToday) {
    for (const int d : daysBeforeToday) testing::AddEntry(s, DateKeyOfDayNumber(s.Today - d), tag, d, {tag});
  }
  std::vector<std::string> Summaries(int within) {
    std::vector<std::string> out;
    for (const Reminder& r : DueReminders(s, within)) out.push_back(r.summary);
    return out;
  }
};

TEST_F(RemindersTest, DueOverdueAheadAndOnceUsedTags) {
  Entries("today", {20, 10});     // every 10 days: due today
  Entries("late", {30, 25, 20});  // every 5 days: due 15 days ago
  Entries("soon", {17, 8});       // every 9 days: due tomorrow
  Entries("ahead", {12, 4});      // every 8 days: due in 4 days
  Entries("once", {40});          // no interval, never due
  s.FindOrAddTag("unused");
  EXPECT_EQ(Summaries(0), (std::vector<std::string>{"late is overdue by 15 days", "today is due today"}));
  EXPECT_EQ(Summaries(1), (std::vector<std::string>{"late is overdue by 15 days", "today is due today",
                                                    "soon is due tomorrow"}));
  EXPECT_EQ(Summaries(4).back(), "ahead is due in 4 days");
  // The list sorted by another column, as the window may hold it: the same.
  SortByColumn(s, 4);  // by number: the days ago, so each tag from its latest entry
  EXPECT_EQ(Summaries(1), (std::vector<std::string>{"late is overdue by 15 days", "today is due today",
                                                    "soon is due tomorrow"}));
}

TEST_F(RemindersTest, BodySaysTheDaysAndTheUsualInterval) {
  Entries("fuel", {4, 3});  // every day: overdue by 3
  Entries("haircut", {143 + 28, 143 + 2, 116, 88, 59, 28});
  const std::vector<Reminder> due = NotificationsOf(s, DueReminders(s, 0));
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0].name, "fuel");
  EXPECT_EQ(due[0].summary, "fuel is overdue by 2 days");
  EXPECT_EQ(due[0].body, "Due 2024-06-17, the last on 2024-06-16; every 1 day on average.");
  EXPECT_EQ(due[1].summary, "haircut is due today");
  EXPECT_EQ(due[1].body, "Due 2024-06-19, the last on 2024-05-22; usually every 28 to 29 days.");
}

TEST_F(RemindersTest, OnlyTagsTheNextViewShows) {
  Entries("car fuel", {2, 1});  // every day: due today
  Entries("haircut", {2, 1});
  s.options.NextHeader = "car";
  EXPECT_EQ(Summaries(0), (std::vector<std::string>{"car fuel is due today"}));
}

TEST_F(RemindersTest, ManyAtOnceEndInOneThatNamesTheRest) {
  for (int k = 0; k < 10; ++k) Entries("t" + std::to_string(k), {11, 10});  // all overdue by 9
  const std::vector<Reminder> due = DueReminders(s, 0);
  ASSERT_EQ(due.size(), 10u);
  EXPECT_EQ(NotificationsOf(s, std::vector<Reminder>(due.begin(), due.begin() + 8)).size(), 8u);
  const std::vector<Reminder> sent = NotificationsOf(s, due);
  ASSERT_EQ(sent.size(), kMaxNotifications);
  for (std::size_t i = 0; i + 1 < sent.size(); ++i) EXPECT_EQ(sent[i].name, due[i].name);
  EXPECT_EQ(sent.back().name, "");
  EXPECT_EQ(sent.back().summary, "3 more tags are due");
  EXPECT_EQ(sent.back().body, due[7].name + ", " + due[8].name + ", " + due[9].name + ".");
}

TEST_F(RemindersTest, RecordKeepsTodaysNamesOnly) {
  const std::string path = (TempDir() / "state" / "notified").string();
  EXPECT_TRUE(NotifiedOn(path, s.Today).empty());
  ASSERT_TRUE(RecordNotified(path, s.Today - 1, {"old"}));
  ASSERT_TRUE(RecordNotified(path, s.Today, {"fuel", "car wash"}));
  ASSERT_TRUE(RecordNotified(path, s.Today, {"haircut", "fuel"}));
  EXPECT_EQ(NotifiedOn(path, s.Today), (std::set<std::string>{"car wash", "fuel", "haircut"}));
  EXPECT_TRUE(NotifiedOn(path, s.Today - 1).empty());
  EXPECT_EQ(ReadFile(path), "2024-06-19\tcar wash\n2024-06-19\tfuel\n2024-06-19\thaircut\n");
}

// The window and brivo-cli's timer may look at the same moment: each name is claimed once,
// and a claim given back (its notification could not be sent) can be claimed again.
TEST_F(RemindersTest, ClaimsTellEachTagOnceAmongCheckersAtOnce) {
  const std::string path = (TempDir() / "state" / "notified").string();
  const std::vector<std::string> names = {"car wash", "fuel", "haircut", "tea"};
  std::vector<std::vector<std::string>> claimed(8);
  std::vector<std::thread> checkers;
  for (std::size_t i = 0; i < claimed.size(); ++i)
    checkers.emplace_back([&, i] { claimed[i] = ClaimReminders(path, s.Today, names).names; });
  for (std::thread& t : checkers) t.join();
  std::multiset<std::string> all;
  for (const auto& c : claimed) all.insert(c.begin(), c.end());
  EXPECT_EQ(all, (std::multiset<std::string>(names.begin(), names.end())));

  ReleaseReminders(path, s.Today, {"fuel"});
  const Claimed again = ClaimReminders(path, s.Today, names);
  EXPECT_EQ(again.names, std::vector<std::string>{"fuel"});
  EXPECT_TRUE(again.recorded);
  EXPECT_EQ(NotifiedOn(path, s.Today), (std::set<std::string>(names.begin(), names.end())));
}

}  // namespace
}  // namespace brivo
