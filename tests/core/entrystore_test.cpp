// SPDX-License-Identifier: MIT
#include "core/model/entrystore.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "support/expectentry.h"

namespace brivo {
namespace {

// Builds an entry whose date, time, intervals and mark all follow from the number, so a field
// stored in the wrong place shows up in a comparison. Number 4 gives date 20240105, time 4,
// intervals 3 and 5, and mark 1. A multiple of 3 has no time.
Entry Made(std::string subject, std::vector<int> tags, int number = 0) {
  Entry e;
  // The remainder keeps the key between 1 and 28 January, a real date for DayNumberOfKey however
  // large the number: 30 gives 20240103.
  e.date = 20240101 + number % 28;
  e.day = DayNumberOfKey(e.date);
  e.time = number % 3 == 0 ? kNoTime : number % 1440;
  e.number = number;
  e.tagInterval = number - 1;
  e.viewInterval = number + 1;
  e.mark = number % 3;
  e.subject = std::move(subject);
  e.tags = std::move(tags);
  return e;
}

// Reads the entry twice, whole through Get and piecemeal through Subject, Tags and FirstTag, so
// the two ways of reading must agree.
void ExpectHolds(const EntryStore& store, std::size_t i, const Entry& e) {
  const Entry got = store.Get(i);
  testing::ExpectSameLine(got, e);
  EXPECT_EQ(got.tagInterval, e.tagInterval);
  EXPECT_EQ(got.viewInterval, e.viewInterval);
  EXPECT_EQ(got.mark, e.mark);
  EXPECT_EQ(store.Subject(i), e.subject);
  EXPECT_TRUE(std::ranges::equal(store.Tags(i), e.tags));
  // FirstTag gives 0 for an entry without tags. The tags in these tests start at 1, so the two
  // cases can't be confused.
  EXPECT_EQ(store.FirstTag(i), e.tags.empty() ? 0 : e.tags.front());
}

std::vector<int> Counting(int n) {
  std::vector<int> tags;
  for (int t = 1; t <= n; ++t) tags.push_back(t);
  return tags;
}

// Subjects across the lengths the stored length takes one, two and three bytes for (and
// bytes that are no text), tag lists inline, pooled and past the count a record holds.
TEST(EntryStoreTest, KeepsEveryFieldOfEveryShape) {
  // Each entry's number is its index, so a record read from the wrong slot differs in its date and
  // number too.
  const std::vector<Entry> entries = {
      Made("", {}),
      Made("a", {7}, 1),
      Made(std::string(127, 'x'), {1, 2}, 2),
      Made(std::string(128, 'y'), Counting(3), 3),
      Made(std::string("\0\xff\r", 3), Counting(254), 4),
      Made(std::string(16384, 'z'), Counting(255), 5),
      Made("end", Counting(300), 6),
  };
  EntryStore store;
  for (const Entry& e : entries) store.push_back(e);
  ASSERT_EQ(store.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) ExpectHolds(store, i, entries[i]);

  const EntryStore copy = store;  // a copy stands alone
  store.Set(1, Made("changed", {9, 8, 7}, 9));
  store.erase(store.begin());
  ExpectHolds(copy, 1, entries[1]);
  ExpectHolds(store, 0, Made("changed", {9, 8, 7}, 9));
  // Erasing the first entry moves each later one down by one place: entry 2 is now read at 1.
  for (std::size_t i = 2; i < entries.size(); ++i) ExpectHolds(store, i - 1, entries[i]);
}

// A subject or tag list taken from the store itself, while the store grows under it.
TEST(EntryStoreTest, TakesItsOwnSubjectsAndTags) {
  EntryStore store;
  store.push_back(Made(std::string(300, 's'), Counting(5)));
  store.push_back(Made("other", {1}));
  for (int round = 0; round < 50; ++round) {
    store.SetSubject(1, store.Subject(0));
    store.SetTags(1, store.Tags(0));
    store.SetSubject(0, store.Subject(1));
    store.SetTags(0, store.Tags(1));
  }
  EXPECT_EQ(store.Subject(1), std::string(300, 's'));
  EXPECT_TRUE(std::ranges::equal(store.Tags(1), Counting(5)));
  EXPECT_EQ(store.Subject(0), store.Subject(1));
}

// Edits leave old subjects and tag lists behind; the store drops them once they outgrow
// the live ones, and every entry still reads as it was last set.
TEST(EntryStoreTest, EditsNeverLetTheWasteGrowPastTheLog) {
  // The fixed seed makes each run take the same edits, so a failing step can be repeated.
  std::mt19937 random(3);
  EntryStore store;
  std::vector<Entry> model;
  for (int i = 0; i < 200; ++i) {
    model.push_back(Made("entry " + std::to_string(i), Counting(i % 5), i));
    store.push_back(model.back());
  }
  std::size_t live = 0;
  for (int step = 0; step < 20000; ++step) {
    // The default case erases one entry and appends one, so the model stays at 200 entries and the
    // remainder never divides by zero.
    const std::size_t i = random() % model.size();
    switch (random() % 4) {
      case 0:
        model[i].subject = std::string(random() % 200, static_cast<char>('a' + step % 26));
        store.SetSubject(i, model[i].subject);
        break;
      case 1:
        model[i].tags = Counting(static_cast<int>(random() % 6));
        store.SetTags(i, model[i].tags);
        break;
      case 2:
        model[i] = Made("set " + std::to_string(step), Counting(static_cast<int>(random() % 4)), step);
        store.Set(i, model[i]);
        break;
      default: {
        std::vector<char> erased(model.size(), 0);
        erased[i] = 1;
        store.EraseWhere(erased);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(i));
        model.push_back(Made("new " + std::to_string(step), Counting(step % 4), step));
        store.push_back(model.back());
      }
    }
    live = 0;
    // Estimates the bytes in use from the model: a 10-byte subject with 3 tags counts 10 + 2 + 12
    // + 4 = 28 where an int has 4 bytes.
    for (const Entry& e : model) live += e.subject.size() + 2 + e.tags.size() * sizeof(int) + sizeof(int);
    ASSERT_LE(store.Garbage(), 2 * live + 8192) << "step " << step;
  }
  ASSERT_EQ(store.size(), model.size());
  for (std::size_t i = 0; i < model.size(); ++i) ExpectHolds(store, i, model[i]);
}

// A time too large or too small for the record must not turn into a time of day. Cut to its low 16
// bits, 1 << 20 would become 0, which is midnight.
TEST(EntryStoreTest, ATimeBeyondTheRecordStaysNoTime) {
  EXPECT_EQ(StoredTime(0), 0);
  EXPECT_EQ(StoredTime(1439), 1439);
  EXPECT_EQ(StoredTime(kNoTime), kNoTime);
  EXPECT_GE(StoredTime(1 << 20), kMinutesPerDay);
  EXPECT_LT(StoredTime(-(1 << 20)), 0);
}

}  // namespace
}  // namespace brivo
