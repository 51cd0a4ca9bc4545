// SPDX-License-Identifier: MIT
// Reminders: the tags that are due, the words that tell the user so, and the record of
// which tags were already told today, kept in the user's state folder.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace brivo {

struct Session;

struct Reminder {
  int tag = 0;
  std::string name;
  int dueDay = 0;       // DayNumber the Next view shows
  int daysLate = 0;     // today minus dueDay: 0 due today, above 0 overdue, below 0 still ahead
  int lastDay = 0;      // of the tag's latest entry
  std::string summary;  // "fuel is overdue by 3 days"
  std::string body;     // "Due 2027-01-02, the last on 2026-12-05; usually every 26 to 29 days."
};

// The tags of the Next view (those whose name begins with NextHeader, when that is set)
// due on or before Today + within, the latest first, without their bodies (NotificationsOf
// writes those). A tag used once has no predicted day and is never due. Reads the session
// only, in one pass: no view, no order changes.
std::vector<Reminder> DueReminders(const Session& s, int within);

// A desktop shows this many notifications of one program at a time, and more would bury
// the others: a first start on a long log finds many tags overdue at once.
inline constexpr std::size_t kMaxNotifications = 8;

// What to send for due: each reminder with its body, or, for more than kMaxNotifications,
// the first ones and in place of the rest one that counts and names them (tag 0, no name).
std::vector<Reminder> NotificationsOf(const Session& s, std::vector<Reminder> due);

// Where Brivo keeps what belongs to the user but not to a log: $XDG_STATE_HOME/brivo,
// else %LOCALAPPDATA%/brivo, else ~/.local/state/brivo. Empty when none of them is known.
std::string StateFolder();
// The record of the reminders given: StateFolder()/notified; empty without a state folder.
std::string NotifiedRecordPath();

// The tag names the record at path holds for `today`; none when it is missing, not a
// regular file or unreadable.
std::set<std::string> NotifiedOn(const std::string& path, int today);
// Adds names to the record for `today`, dropping the days before, by temp and rename (the
// folder is made when missing). Returns false iff it could not be written.
bool RecordNotified(const std::string& path, int today, const std::vector<std::string>& names);

// What ClaimReminders took: the names to tell now, and whether the record holds them.
struct Claimed {
  std::vector<std::string> names;
  bool recorded = false;
};
// Of names, those the record at path does not hold for today, recorded at once under the
// record's own lock: the window and brivo-cli looking at the same moment tell each tag
// once. Without a record that can be locked and written, every name not yet told, with
// recorded false.
Claimed ClaimReminders(const std::string& path, int today, const std::vector<std::string>& names);
// Takes names back out of today's record: their notification could not be sent.
void ReleaseReminders(const std::string& path, int today, const std::vector<std::string>& names);

}  // namespace brivo
