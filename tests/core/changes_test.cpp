// SPDX-License-Identifier: MIT
#include "core/model/changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/calendar.h"
#include "core/log/import.h"
#include "core/log/logfile.h"
#include "core/model/entries.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/model/tagplacing.h"
#include "core/views.h"
#include "support/fakes.h"
#include "support/logbuilder.h"

namespace brivo {
namespace {

using testing::AddEntry;
using testing::PlaceTagAt;

// Tags are given as indexes, not names. An index the log has no name for makes ApplyChange refuse
// the record, as the case with tag 9 further down shows.
Entry Draft(int date, const std::string& subject, int number, std::vector<int> tags, int time = kNoTime) {
  Entry e = testing::MakeEntry(date, subject, number, std::move(tags), time);
  e.mark = kMarkSelect;  // as the editor and the import leave it
  return e;
}

// A log in date order; tags A = 1, B = 2, C = 3, D = 4.
void SmallLog(Session& s) {
  // The tag indexes follow from the order of registration: "a" brings A and B, "c2" brings C,
  // finds A again and brings D. The tests write these indexes and the entry positions 0 to 4 as
  // plain numbers, so a line moved or inserted here shifts what they expect.
  AddEntry(s, 20240110, "a", 3, {"A", "B"});
  AddEntry(s, 20240110, "b", -1, {"B"}, 600);
  AddEntry(s, 20240112, "c", 0);
  AddEntry(s, 20240112, "c2", 5, {"C", "A", "D"});
  AddEntry(s, 20240115, "d", 7, {"B"});
}

// Every field a log line holds, in order, and the tag names.
std::string Stored(const Session& s) {
  // The mark and the two intervals are not part of this text, so a difference in them does not
  // fail a comparison. Tags are written as indexes, which is why the names have to be compared in
  // their order too.
  std::ostringstream out;
  for (const Entry& e : testing::Entries(s))
    out << e.date << ' ' << e.time << ' ' << e.day << ' ' << e.number << " [" << e.subject << "] " << e.tags
        << '\n';
  for (const std::string& name : s.TagNames) out << '|' << name;
  return out.str();
}

class ChangeFixture : public testing::CoreTest {
 protected:
  // The base set-up has to come first; after it, s holds the same five entries at the start of
  // each test of this fixture.
  void SetUp() override {
    CoreTest::SetUp();
    SmallLog(s);
  }
  // One fixed path serves for each call, so the text is read back at once, before the next call
  // overwrites the file.
  std::string Saved(Session& session) {
    const std::string path = (TempDir() / "log.txt").string();
    EXPECT_TRUE(SaveLogFile(session, path, false));
    return ReadFile(path);
  }
  // The two texts complement each other: the first shows tag indexes and the order of the names,
  // the second the log lines as they reach the disk, with the tag names written out.
  struct State {
    std::string stored, saved;
  };
  State Now(Session& session) { return {Stored(session), Saved(session)}; }
  static void ExpectSame(const State& a, const State& b) {
    EXPECT_EQ(a.stored, b.stored);
    EXPECT_EQ(a.saved, b.saved);
  }
};

// One kind of change: the view it is made in, its record, and the same change done the
// way the program did it before records (edit in place or append, then the date sort).
struct KindCase {
  // Becomes the last part of the test's name, so it must be unique within the suite and hold
  // nothing but letters and digits, as GoogleTest requires.
  const char* name;
  // May be null, which leaves the session as SmallLog built it. It may also alter the entries, as
  // long as this happens before the starting state is taken.
  std::function<void(Session&)> view;
  // Gets a const session, so making a record cannot alter the log; an empty result means there is
  // no record to apply.
  std::function<std::optional<Change>(const Session&)> make;
  // Works on a copy of the session and needs no sort of its own, because the test sorts by date
  // right after it.
  std::function<void(Session&)> direct;
};

// GoogleTest finds this overload by argument type when it prints a parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class ChangeKindTest : public ChangeFixture, public ::testing::WithParamInterface<KindCase> {};

// Compares two routes to one result. A copy gets the plain edit and a date sort, while s gets the
// record; both must end with the same entries, names and file text. The record is then reverted
// and applied once more, which shows that the revert leaves a log the same record still fits.
TEST_P(ChangeKindTest, ApplyGivesTheChangeAndRevertGivesBackTheStart) {
  const KindCase& c = GetParam();
  if (c.view) c.view(s);
  // Copied after the view is set and before anything is applied, so both routes start from the
  // same entries and the same rows.
  Session direct = s;
  c.direct(direct);
  SortByDate(direct);

  const State start = Now(s);
  const std::optional<Change> change = c.make(s);
  // An assertion rather than an expectation, because the next line dereferences the optional.
  ASSERT_TRUE(change);
  ASSERT_TRUE(ApplyChange(s, *change));
  const State after = Now(s);
  ExpectSame(after, Now(direct));  // in date order already: the refresh's sort moves nothing
  // Applying a record asks for the intervals to be computed again; the command cases below check
  // what the refresh makes of that flag.
  EXPECT_TRUE(s.RecomputeTagIntervals);

  ASSERT_TRUE(RevertChange(s, *change));
  ExpectSame(Now(s), start);
  ASSERT_TRUE(ApplyChange(s, *change));
  ExpectSame(Now(s), after);
}

Entry EntryOf(const Session& s, int index) { return s.EntryList.Get(static_cast<std::size_t>(index)); }

// Sets the rows directly, without running a filter. They are positions in EntryList, so they must
// be in range for the log at the time of the call.
void View(Session& s, std::vector<int> rows) {
  s.ViewMode = ViewKind::Filter;
  s.ViewIndex = std::move(rows);
}

// An entry with 300 tags, the last of them B: its place does not fit the one-byte record.
void WithManyTags(Session& s) {
  // The date is later than that of "d", so the entry lands at position 5 and the date sort leaves
  // it there.
  const int at = AddEntry(s, 20240120, "many", 0);
  // With five names present, t0 to t298 get the indexes 5 to 303. The tags are pushed straight
  // onto the entry.
  for (int i = 0; i < 299; ++i)
    s.EntryList.Get(static_cast<std::size_t>(at)).tags.push_back(s.FindOrAddTag("t" + std::to_string(i)));
  // B now stands at place 299 counted from 0, above the 255 that one byte can hold, so a revert
  // has to restore the place some other way.
  s.EntryList.Get(static_cast<std::size_t>(at)).tags.push_back(2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChangeKindTest,
    ::testing::Values(
        KindCase{"AddBetweenDates", nullptr,
                 [](const Session& s) { return MakeAddChange(s, Draft(20240111, "new", 2, {2})); },
                 [](Session& s) { s.AppendEntry(Draft(20240111, "new", 2, {2})); }},
        KindCase{"ImportOnATakenDateGoesAfterIt", nullptr,
                 [](const Session& s) {
                   // "c" and "c2" already hold this date. Appended and then sorted with ties left
                   // in their order, the entry ends at position 4, before "d"; the record has to
                   // pick the same place.
                   return MakeAddChange(s, Draft(20240112, "pasted", 0, {}), ChangeKind::Import);
                 },
                 [](Session& s) { s.AppendEntry(Draft(20240112, "pasted", 0, {})); }},
        KindCase{"DuplicateAtTheEnd", nullptr,
                 [](const Session& s) { return MakeAddChange(s, EntryOf(s, 4), ChangeKind::Duplicate); },
                 [](Session& s) { s.AppendEntry(EntryOf(s, 4)); }},
        KindCase{"AddToAnEmptyLog", [](Session& s) { s.EntryList.clear(); },
                 [](const Session& s) { return MakeAddChange(s, Draft(20240101, "first", 1, {1})); },
                 [](Session& s) { s.AppendEntry(Draft(20240101, "first", 1, {1})); }},
        KindCase{"EditInPlace", nullptr,
                 [](const Session& s) {
                   // The date stays that of "c", so the entry keeps position 2 while its subject,
                   // number and tags change.
                   return MakeEditChange(s, 2, Draft(20240112, "c edited", 9, {4, 1}));
                 },
                 [](Session& s) {
                   s.EntryList.Set(2, Draft(20240112, "c edited", 9, {4, 1}));
                 }},
        KindCase{"EditMovesLater", nullptr,
                 [](const Session& s) {
                   // Taking "a" out moves the others up by one, so the entry ends at position 3,
                   // between "c2" and "d". A place counted in the old log would be one too high.
                   return MakeEditChange(s, 0, Draft(20240113, "a later", 3, {1, 2}));
                 },
                 [](Session& s) {
                   s.EntryList.Set(0, Draft(20240113, "a later", 3, {1, 2}));
                 }},
        KindCase{
            "EditMovesEarlierPastATimedEntry", nullptr,
            [](const Session& s) { return MakeEditChange(s, 4, Draft(20240110, "d timed", 7, {2}, 601)); },
            [](Session& s) { s.EntryList.Set(4, Draft(20240110, "d timed", 7, {2}, 601)); }},
        KindCase{"EditOntoATakenDateComesFirstOfIt", nullptr,
                 [](const Session& s) {
                   // The entry comes from ahead of "c" and "c2", so it stays ahead of them on the
                   // shared date: b, a, c, c2, d. This is the opposite of the import above, which
                   // comes from the end.
                   return MakeEditChange(s, 0, Draft(20240112, "a", 3, {1, 2}));
                 },
                 [](Session& s) {
                   s.EntryList.Set(0, Draft(20240112, "a", 3, {1, 2}));
                 }},
        KindCase{"DeleteFirst", nullptr, [](const Session& s) { return MakeDeleteChange(s, 0); },
                 [](Session& s) { s.EraseEntry(0); }},
        KindCase{"DeleteTheOnlyEntry",
                 [](Session& s) { s.EntryList.erase(s.EntryList.begin() + 1, s.EntryList.end()); },
                 [](const Session& s) { return MakeDeleteChange(s, 0); },
                 [](Session& s) { s.EraseEntry(0); }},
        KindCase{"NewTagLastOnTheWholeLog", nullptr,
                 [](const Session& s) { return MakeTagChange(s, 0, kTagLast, "new\tone"); },
                 [](Session& s) {
                   // The name in the record has a TAB, which would split a log line, so the
                   // expected name has a blank in its place.
                   const int tag = s.FindOrAddTag("new one");
                   for (std::size_t i = 0; i < s.EntryList.size(); ++i) PlaceTagAt(s, i, tag, kTagLast);
                 }},
        KindCase{"KnownNameSecondOnAView",
                 [](Session& s) {
                   // Rows 1 to 3 hold B alone, no tag, and A already in second place, so the three
                   // entries start from different tag lists.
                   View(s, {1, 2, 3});
                 },
                 [](const Session& s) { return MakeTagChange(s, 0, kTagSecond, "A"); },
                 [](Session& s) {
                   for (int i : {1, 2, 3}) PlaceTagAt(s, static_cast<std::size_t>(i), 1, kTagSecond);
                 }},
        KindCase{"RemoveFromAView",
                 [](Session& s) {
                   // "c2" at position 3 does not hold B, so the removal covers a row with nothing
                   // to remove as well as two that lose the tag.
                   View(s, {0, 3, 4});
                 },
                 [](const Session& s) { return MakeTagChange(s, 2, kTagRemove, ""); },
                 [](Session& s) {
                   for (int i : {0, 3, 4}) PlaceTagAt(s, static_cast<std::size_t>(i), 2, kTagRemove);
                 }},
        KindCase{"FirstOverATagListedTwice",
                 [](Session& s) {
                   // A is listed twice here. Putting it first must give what PlaceTagAt gives, and
                   // the revert must bring back both places, so one remembered place is not
                   // enough.
                   s.EntryList.SetTags(3, std::vector<int>{3, 1, 4, 1});
                 },
                 [](const Session& s) { return MakeTagChange(s, 1, kTagFirst, ""); },
                 [](Session& s) {
                   for (std::size_t i = 0; i < s.EntryList.size(); ++i) PlaceTagAt(s, i, 1, kTagFirst);
                 }},
        KindCase{"ThirdOverATagFarDownTheList", WithManyTags,
                 [](const Session& s) { return MakeTagChange(s, 2, kTagThird, ""); },
                 [](Session& s) {
                   // The other entries take part too, so one record mixes places that fit a byte
                   // with one that does not.
                   for (std::size_t i = 0; i < s.EntryList.size(); ++i) PlaceTagAt(s, i, 2, kTagThird);
                 }}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// Names its tags by text, unlike Draft, so the command itself has to look them up or register
// them.
EntryDraft EditorDraft(int date, const std::string& subject, std::vector<std::string> tags) {
  EntryDraft d;
  d.date = date;
  d.subject = subject;
  d.number = 4;
  d.tags = std::move(tags);
  return d;
}

// A command as the window (or brivo-cli) runs it, with the refresh that follows it; it
// hands back the record it applied in `done`.
struct CommandCase {
  const char* name;
  std::function<void(Session&)> view;
  // Does the command and its refresh and returns whether both gave what the case expects. A false
  // result stops the test before the record in `done` is used.
  std::function<bool(Session&, Change& done)> run;
  ChangeKind kind;
  // In the cases below it is true where a view is set or the flag was already on, and false where
  // the command works on all entries.
  bool recompute;  // RecomputeTagIntervals after the command: the refresh's business
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

class CommandTest : public ChangeFixture, public ::testing::WithParamInterface<CommandCase> {};

// Unlike the test of the kinds, this one takes the record from the command itself and reverts it
// after the refresh, so it also shows that the refresh does not put the log out of step with the
// record.
TEST_P(CommandTest, RevertingTheRecordACommandAppliedGivesBackTheStart) {
  const CommandCase& c = GetParam();
  // The refresh reports the outcome of a save and the cases require it to be ok, so the session
  // needs a path that can be written.
  s.CurrentFile = (TempDir() / "brivo.txt").string();
  if (c.view) c.view(s);
  const State start = Now(s);
  Change done;
  ASSERT_TRUE(c.run(s, done));
  EXPECT_EQ(done.kind, c.kind);
  EXPECT_EQ(s.RecomputeTagIntervals, c.recompute);
  const State after = Now(s);
  // Without a real change the comparisons after the revert would hold trivially.
  ASSERT_NE(after.stored, start.stored);

  ASSERT_TRUE(RevertChange(s, done));
  ExpectSame(Now(s), start);
  ASSERT_TRUE(ApplyChange(s, done));
  ExpectSame(Now(s), after);
}

// Entry changes are followed by RefreshAfterEntryChange: the new or edited entry is where
// its date sort leaves it, so the record still fits the sorted log.
bool Refreshed(Session& s, const Change& done) { return RefreshAfterEntryChange(s, done).saved.ok(); }

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"AddWithKnownAndNewTags", nullptr,
                    [](Session& s, Change& done) {
                      // "New" is given twice but stored once, and the TAB in "n\tx" becomes a
                      // blank. The tags should therefore be B = 2, New = 5, A = 1 and "n x" = 6,
                      // and the entry goes to position 2, behind the two of 10 January.
                      return brivo::AddEntry(s,
                                             EditorDraft(20240111, "new", {"B", "New", "A", "n\tx", "New"}),
                                             &done) == 2 &&
                             Refreshed(s, done);
                    },
                    ChangeKind::Add, false},
        CommandCase{"AddKeepsAFlagSetBefore", [](Session& s) { s.RecomputeTagIntervals = true; },
                    [](Session& s, Change& done) {
                      return brivo::AddEntry(s, EditorDraft(20240120, "last", {}), &done) == 5 &&
                             Refreshed(s, done);
                    },
                    ChangeKind::Add, true},
        CommandCase{"DupliOfATimedEntry", nullptr,
                    [](Session& s, Change& done) {
                      // The source at position 1 has a time, and the copy shares its date and
                      // time. It lands right behind the source, at position 2.
                      return DuplicateEntry(s, DraftOf(s, s.View(1)), &done) == 2 && Refreshed(s, done);
                    },
                    ChangeKind::Duplicate, false},
        CommandCase{"EditMovesTheEntryAndNamesANewTag", nullptr,
                    [](Session& s, Change& done) {
                      return ReplaceEntry(s, 0, EditorDraft(20240113, "a later", {"Z", "A"}), &done) &&
                             Refreshed(s, done);
                    },
                    ChangeKind::Edit, false},
        CommandCase{"ImportWithNewTags", nullptr,
                    [](Session& s, Change& done) {
                      return ImportLine(s, "2024-01-12\tpasted\t4\tNew\tA\tNew\tOther\r\n2024-01-13\tx\t0",
                                        &done)
                                 .ok() &&
                             Refreshed(s, done);
                    },
                    ChangeKind::Import, false},
        CommandCase{"DeleteInAllEntries", nullptr,
                    [](Session& s, Change& done) { return DeleteFocusedRow(s, 2, &done).row == 4; },
                    ChangeKind::Delete, false},
        CommandCase{"DeleteInAView",
                    [](Session& s) {
                      View(s, {1, 3, 4});
                    },
                    [](Session& s, Change& done) {
                      // Row 1 of the view is the entry at position 3. Once it is gone the entry at
                      // 4 moves up to 3, so the rows {1, 3, 4} become {1, 3} and the focus stays
                      // on row 1.
                      const ViewChange v = DeleteFocusedRow(s, 1, &done);
                      return v.row == 1 && s.ViewIndex == std::vector<int>{1, 3};
                    },
                    ChangeKind::Delete, true},
        CommandCase{"DeleteTheOnlyRowOfAView", [](Session& s) { View(s, {3}); },
                    [](Session& s, Change& done) {
                      // The view has no row left after this, so the session goes back to showing
                      // all entries.
                      return DeleteFocusedRow(s, 0, &done).headers == Headers::All &&
                             s.ViewMode == ViewKind::All;
                    },
                    ChangeKind::Delete, true},
        CommandCase{"NewTagOverAView",
                    [](Session& s) {
                      View(s, {0, 2});
                    },
                    [](Session& s, Change& done) {
                      // X is the first name after the five present ones, so the command returns 5
                      // as its index.
                      return ApplyTagToView(s, 0, kTagFirst, "X", &done) == 5 &&
                             RefreshAfterTagIns(s, 0, done).saved.ok();
                    },
                    ChangeKind::Tag, true},
        CommandCase{"TagRemovalOverAllEntries", nullptr,
                    [](Session& s, Change& done) {
                      return ApplyTagToView(s, 2, kTagRemove, "", &done) == 2 &&
                             RefreshAfterTagIns(s, 1, done).saved.ok();
                    },
                    ChangeKind::Tag, false}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

TEST_F(ChangeFixture, ANameAnEntryChangeRegisteredGoesWithItsLastHolder) {
  Change add, import;
  // N and M are registered by this command as 5 and 6, and its record lists them as new. The
  // import below finds M and lists nothing.
  ASSERT_EQ(brivo::AddEntry(s, EditorDraft(20240111, "new", {"N", "M"}), &add), 2);
  EXPECT_EQ(add.entry.newTags, (std::vector<std::string>{"N", "M"}));
  ASSERT_TRUE(ImportLine(s, "2024-01-20\tx\t0\tM", &import));
  EXPECT_TRUE(import.entry.newTags.empty());  // M is known by now

  // The import still holds M: both names stay (N is not the last one).
  ASSERT_TRUE(RevertChange(s, add));
  // Names can be taken off the end without shifting other indexes. M at the end is still in use,
  // and dropping N at 5 would renumber M, so all seven stay.
  EXPECT_EQ(s.TagNames.size(), 7u);
  ASSERT_TRUE(ApplyChange(s, add));  // its names are where it put them
  ASSERT_TRUE(RevertChange(s, import));
  // With both entries gone, M goes first and then N, which is by then the last name.
  ASSERT_TRUE(RevertChange(s, add));
  EXPECT_EQ(s.TagNames.size(), 5u);
  EXPECT_EQ(s.TagMap.count("M") + s.TagMap.count("N"), 0u);
}

TEST_F(ChangeFixture, ATagChangeOnAViewTouchesOnlyTheEntriesItChanges) {
  View(s, {0, 1, 4});
  // The record is made but not applied, so the log is still untouched when the second one is made
  // below.
  const std::optional<Change> first = MakeTagChange(s, 2, kTagFirst, "");
  ASSERT_TRUE(first);
  EXPECT_EQ(TouchedEntries(first->tag), (std::vector<int>{0}));  // 1 and 4 hold B first already

  // Copies of the entries, taken before the change, to compare those outside the view with.
  const std::vector<Entry> was = testing::Entries(s);
  const std::optional<Change> added = MakeTagChange(s, 0, kTagFirst, "X");
  ASSERT_TRUE(added);
  EXPECT_EQ(TouchedEntries(added->tag), (std::vector<int>{0, 1, 4}));
  ASSERT_TRUE(ApplyChange(s, *added));
  for (int outside : {2, 3}) EXPECT_EQ(s.EntryList.Get(outside).tags, was[outside].tags);
  // X got index 5 and was put ahead of the B that was there.
  EXPECT_EQ(s.EntryList.Get(1).tags, (std::vector<int>{5, 2}));
}

TEST_F(ChangeFixture, ChangesRevertedInReverseOrderGiveBackTheStart) {
  s.CurrentFile = (TempDir() / "brivo.txt").string();
  // Holds one state more than `done` has records: the start, then the log after each change.
  std::vector<State> states{Now(s)};
  std::vector<Change> done;
  // Returns void because the ASSERT macros need that. The record is moved into `done` last, after
  // the refresh has used it.
  auto run = [&](std::optional<Change> change) {
    ASSERT_TRUE(change);
    ASSERT_TRUE(ApplyChange(s, *change));
    RefreshAfterEntryChange(s, *change);
    done.push_back(std::move(*change));
    states.push_back(Now(s));
  };
  run(MakeAddChange(s, Draft(20240111, "new", 2, {2})));
  // Set after the first change, so the rows mean "b" and the new entry, and the tag change that
  // follows covers just these two.
  View(s, {1, 2});
  run(MakeTagChange(s, 0, kTagFirst, "fresh"));
  // Tag 5 is "fresh" from the change before, so this record fits only while that name is
  // registered. That is one reason the changes have to be undone from the last to the first.
  run(MakeEditChange(s, 0, Draft(20240120, "a moved", 3, {1, 5})));
  run(MakeDeleteChange(s, 2));
  run(MakeTagChange(s, 2, kTagRemove, ""));
  run(MakeAddChange(s, Draft(20240112, "late", 0, {}), ChangeKind::Import));

  while (!done.empty()) {
    SCOPED_TRACE(done.size());
    // Drops the state after the change about to be undone, which leaves the state before it at the
    // back for the comparison.
    states.pop_back();
    ASSERT_TRUE(RevertChange(s, done.back()));
    // An empty record is passed, as the one in `done` has just been undone.
    RefreshAfterEntryChange(s, Change{});
    done.pop_back();
    ExpectSame(Now(s), states.back());
  }
  EXPECT_EQ(s.TagNames.size(), 5u);  // "fresh" went with its change
}

TEST_F(ChangeFixture, ARegisteredNameStaysWhileSomethingHoldsIt) {
  const std::optional<Change> x = MakeTagChange(s, 0, kTagLast, "X");
  // X is new and gets index 5, and every entry of the log now holds it.
  ASSERT_TRUE(x && ApplyChange(s, *x));

  // A later entry uses X: reverting the tag change keeps the name it still needs.
  const Change add = MakeAddChange(s, Draft(20240130, "uses X", 0, {s.FindOrAddTag("X")}));
  ASSERT_TRUE(ApplyChange(s, add));
  ASSERT_TRUE(RevertChange(s, *x));
  // The five entries have lost the tag, yet the name must stay at index 5, or the added entry
  // would point at nothing.
  EXPECT_EQ(s.TagNames.back(), "X");
  EXPECT_NE(Saved(s).find("uses X\t0\tX\r\n"), std::string::npos);

  // Then no entry holds it: the name goes with the last record that made it.
  ASSERT_TRUE(RevertChange(s, add));
  // The name is still registered, since the record of the add had not brought it; applying again
  // must accept X at its old index.
  ASSERT_TRUE(ApplyChange(s, *x));
  // Y takes index 6, so removing X at 5 would shift it.
  s.FindOrAddTag("Y");
  ASSERT_TRUE(RevertChange(s, *x));
  EXPECT_EQ(s.TagMap.at("X"), 5);  // not the last name: left as it is
}

TEST_F(ChangeFixture, ARecordThatDoesNotFitChangesNothing) {
  struct Case {
    const char* name;
    // Runs on a log of its own and returns the record that is then tried.
    std::function<Change(Session&)> prepare;  // makes the record, then what makes it not fit
    bool revert;
  };
  const Case cases[] = {
      {"a delete after a column sort",
       [](Session& s) {
         // The record is for the entry at position 0. After the sort another entry may stand
         // there, and deleting by position alone would take the wrong one.
         const Change c = *MakeDeleteChange(s, 0);
         SortByColumn(s, 4);
         return c;
       },
       false},
      {"an entry with a tag the log does not name",
       [](Session& s) {
         // The log names the indexes 0 to 4, so 9 has no name.
         return MakeAddChange(s, Draft(20240111, "new", 2, {2, 9}));
       },
       false},
      {"reverting an add never applied",
       [](Session& s) { return MakeAddChange(s, Draft(20240111, "new", 2, {2})); }, true},
      {"reverting an edit never applied",
       [](Session& s) { return *MakeEditChange(s, 1, Draft(20240111, "x", 0, {})); }, true},
      {"a tag change applied twice",
       [](Session& s) {
         const Change c = *MakeTagChange(s, 1, kTagFirst, "");
         EXPECT_TRUE(ApplyChange(s, c));
         return c;
       },
       false},
      {"a new name whose index was taken",
       [](Session& s) {
         // The record expects X at index 5, which Y then takes.
         const Change c = *MakeTagChange(s, 0, kTagLast, "X");
         s.FindOrAddTag("Y");
         return c;
       },
       false},
      {"an add whose new name was registered elsewhere",
       [](Session& s) {
         // The import registers N as 5 and M as 6, and its revert takes both away. M then comes
         // back as 5, so the record can put neither name where it had it.
         Change c;
         EXPECT_TRUE(ImportLine(s, "2024-01-11\tx\t0\tN\tM", &c));
         EXPECT_TRUE(RevertChange(s, c));
         s.FindOrAddTag("M");
         return c;
       },
       false},
      {"reverting an edit whose new name is gone",
       [](Session& s) {
         Change c;
         EXPECT_TRUE(ReplaceEntry(s, 1, EditorDraft(20240110, "b", {"N"}), &c));
         // Both the map and the list lose N, while the entry still holds index 5.
         s.TagMap.erase("N");
         s.TagNames.pop_back();
         return c;
       },
       true},
      {"reverting a tag change after its last entry went",
       [](Session& s) {
         // The record covers five entries and the log has four left, so the whole revert is
         // refused instead of being done for the first four.
         const Change c = *MakeTagChange(s, 0, kTagLast, "X");
         EXPECT_TRUE(ApplyChange(s, c));
         s.EraseEntry(4);
         return c;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session log;
    SmallLog(log);
    const Change change = c.prepare(log);
    const std::string before = Stored(log);
    // Cleared because the preparation may have applied a record and set it. A refused record must
    // leave the flag alone as well as the log.
    log.RecomputeTagIntervals = false;
    EXPECT_FALSE(c.revert ? RevertChange(log, change) : ApplyChange(log, change));
    EXPECT_EQ(Stored(log), before);
    EXPECT_FALSE(log.RecomputeTagIntervals);
  }
  // Position 5 is one past the last entry, and -1 is before the first; neither gives a record.
  EXPECT_FALSE(MakeDeleteChange(s, 5));
  EXPECT_FALSE(MakeEditChange(s, -1, Draft(20240111, "x", 0, {})));
}

TEST_F(ChangeFixture, TheViewKeepsItsEntries) {
  View(s, {1, 3, 4});
  s.ViewAnchor = 4;
  // Deleting position 3 drops that row and moves the entry at 4 to 3, for the view as well as for
  // the anchor.
  const Change del = *MakeDeleteChange(s, 3);
  ASSERT_TRUE(ApplyChange(s, del));
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 3}));
  EXPECT_EQ(s.ViewAnchor, 3);
  ASSERT_TRUE(RevertChange(s, del));  // back in the log, not in the view
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 4}));
  EXPECT_EQ(s.ViewAnchor, 4);

  // An edited entry moves past the others and stays in the view.
  View(s, {0, 2});
  // "a" goes from position 0 to 4 and "c" from 2 to 1, so the rows {0, 2} become {1, 4}. The view
  // now lists "c" first, as its rows follow the order of the log.
  const Change edit = *MakeEditChange(s, 0, Draft(20240120, "a", 3, {1, 2}));
  ASSERT_TRUE(ApplyChange(s, edit));
  EXPECT_EQ(s.ViewIndex, (std::vector<int>{1, 4}));
  EXPECT_EQ(testing::Subjects(s, s.ViewIndex), (std::vector<std::string>{"c", "a"}));
}

}  // namespace
}  // namespace brivo
