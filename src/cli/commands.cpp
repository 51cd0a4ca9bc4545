// SPDX-License-Identifier: MIT
#include "cli/commands.h"

#ifndef _WIN32
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/chart.h"
#include "cli/dates.h"
#include "cli/entries.h"
#include "cli/ics.h"
#include "cli/input.h"
#include "cli/notify.h"
#include "cli/output.h"
#include "cli/stats.h"
#include "cli/sync.h"
#include "core/base/calendar.h"
#include "core/base/result.h"
#include "core/base/text.h"
#include "core/base/textcase.h"
#include "core/file/fileaccess.h"
#include "core/file/safefile.h"
#include "core/log/backups.h"
#include "core/log/import.h"
#include "core/log/logdate.h"
#include "core/log/logreader.h"
#include "core/log/logwriter.h"
#include "core/log/sharedsave.h"
#include "core/model/changes.h"
#include "core/model/ordering.h"
#include "core/model/session.h"
#include "core/reminders.h"
#include "core/rules/matching.h"
#include "core/rules/nextlist.h"
#include "core/views.h"

namespace brivo::cli {

namespace {

// Takes a whole number into store.
CommandOptions::Take IntValue(const std::function<void(int)>& store) {
  // The returned text is what SubcommandOptions::Value puts after \"takes\", and an empty one
  // means accepted. store runs only for a number that parsed, so a refused value changes nothing.
  return [store](const std::string& v) -> std::string {
    int n = 0;
    if (!ParseInt(v, n)) return "a whole number";
    store(n);
    return {};
  };
}

CommandOptions::Take DayValue(std::string& text) {
  // The words are kept, not a day, because today and -7d depend on the session's date; CriteriaOf
  // resolves them later. text is held by reference and has to outlive the parse.
  return [&text](const std::string& v) -> std::string {
    if (!IsDayText(v, false)) return "a date YYYY-MM-DD, today, yesterday or -Nd, -Nw, -Nm";
    text = v;
    return {};
  };
}

int RunList(Session& s, const CliOptions& o) { return PrintOrFail(s, o, AllHeaderTexts(s), AllRows(s)); }

// Shared by next and due. The rows are indexes into NextList: next takes them all, due only the
// tags whose predicted day has come or comes within the days asked for.
int RunNextView(Session& s, const CliOptions& o, bool dueOnly) {
  s.RefreshToday();
  s.ViewTag = kNoViewTag;
  std::vector<int> rows;
  if (BuildNextList(s, s.Today, 0) >= 0) {
    s.ViewMode = ViewKind::Next;
    // Added in 64 bits, so that --within 2147483647 does not overflow. Without --within the limit
    // is today itself, and a negative value leaves only tags overdue by that many days.
    const std::int64_t last = std::int64_t{s.Today} + o.dueWithin.value_or(0);
    for (std::size_t r = 0; r < s.NextList.size(); ++r) {
      const NextRow& n = s.NextList[r];
      // A tag used once has no interval, so no predicted day: it is never due.
      if (!dueOnly || (n.tag != 0 && n.count > 0 && n.day <= last)) rows.push_back(static_cast<int>(r));
    }
  }
  // Nothing due prints nothing at all, so that a cron job mails only when there is news;
  // JSON still prints its empty array, as a program reading it needs a document.
  if (dueOnly && rows.empty() && o.format != Format::Json) return kDone;
  // The count for the header. next counts one row fewer than it lists, and 0 for an empty list;
  // due has already dropped the rows with tag 0, so there every row counts.
  const int tagRows = static_cast<int>(dueOnly ? rows.size() : (rows.empty() ? 0 : rows.size() - 1));
  return PrintOrFail(s, o, ViewHeaderTexts(s, kHeaderNext, tagRows), rows);
}

int RunNext(Session& s, const CliOptions& o) { return RunNextView(s, o, false); }
// The notifications the window would send for today, each tag once a day: the record in
// the state folder is the window's too.
int NotifyDue(Session& s, const CliOptions& o) {
  // Not a failure: the list of due tags has been printed by now, and RunDue returns this status as
  // its own.
  if (s.options.Notify == 0) {
    std::fputs("brivo-cli: notifications are off (Options, or --set Notify 1)\n", stderr);
    return kDone;
  }
  const std::string record = NotifiedRecordPath();
  // --within wins over the NotifyWithin setting. The printed list uses 0 when --within is absent,
  // so more tags may be notified than were listed.
  std::vector<Reminder> due = DueReminders(s, o.dueWithin.value_or(s.options.NotifyWithin));
  std::vector<std::string> names;
  names.reserve(due.size());
  for (const Reminder& r : due) names.push_back(r.name);
  // Claimed under the record's lock, so that the window looking at the same moment tells
  // none of them again; what cannot be sent is given back.
  const Claimed claimed = ClaimReminders(record, s.Today, names);
  if (!claimed.recorded && !claimed.names.empty())
    std::fprintf(stderr, "brivo-cli: warning: cannot write '%s': the same reminders may come again today\n",
                 record.c_str());
  // Only reminders this call claimed are sent. A due tag that is not among the claimed names is
  // passed over without a word.
  const std::set<std::string> mine(claimed.names.begin(), claimed.names.end());
  std::vector<Reminder> untold;
  for (Reminder& r : due)
    if (mine.count(r.name)) untold.push_back(std::move(r));
  std::vector<std::string> sent;
  std::string why;
  // Stops at the first notification that cannot be sent. One without a name is left out of sent,
  // as it belongs to no single tag.
  for (const Reminder& n : NotificationsOf(s, untold)) {
    if (!SendNotification(n.summary, n.body, why)) break;
    if (!n.name.empty()) sent.push_back(n.name);
  }
  // With A, B and C claimed, A sent and B failed, B and C are released and can be claimed again
  // today. Without a written record there is no claim to give back.
  if (!why.empty() && claimed.recorded) {
    // The last one sent may have stood for the rest; nothing sent gives every claim back.
    std::vector<std::string> unsent;
    const std::set<std::string> told(sent.begin(), sent.end());
    for (const Reminder& r : untold)
      if (!told.count(r.name)) unsent.push_back(r.name);
    ReleaseReminders(record, s.Today, unsent);
  }
  return why.empty() ? kDone : Fail("no notification sent: " + why);
}

int RunDue(Session& s, const CliOptions& o) {
  const int listed = RunNextView(s, o, true);
  // The notifications are tried even when the list could not be printed, and the list's failure is
  // the status that counts then.
  if (!o.notify) return listed;
  const int notified = NotifyDue(s, o);
  return listed != kDone ? listed : notified;
}

int RunTag(Session& s, const CliOptions& o) {
  std::string why;
  const int tag = FindTag(s, o.tagName, why);
  if (tag <= 0) return Fail(why);
  s.ViewTag = kNoViewTag;
  // The old view is emptied before BuildView makes the new one. The pattern is the tag's name as
  // the log spells it, which may differ in letter case from what was typed.
  s.ViewIndex.clear();
  FilterCriteria c;
  c.tag = tag;
  c.pattern = s.TagNames[static_cast<std::size_t>(tag)];
  BuildView(s, c, false);
  return PrintOrFail(s, o, ViewHeaderTexts(s, s.ViewTag, 0), AllRows(s));
}

int RunFilter(Session& s, const CliOptions& o) {
  FilterCriteria c;
  std::string why;
  const FilterAsked asked = CriteriaOf(s, o.filter, c, why);
  if (asked == FilterAsked::Refused) return Fail(why);
  // Nothing asked for: the list stays as it is.
  if (asked == FilterAsked::Nothing) return PrintOrFail(s, o, AllHeaderTexts(s), AllRows(s));
  s.ViewTag = kFilterViewTag;
  s.ViewIndex.clear();
  BuildView(s, c, false);
  // A filter that matches nothing shows its empty view (the window would fall back to all
  // entries, which in a pipe would read as if everything matched).
  if (s.ViewMode == ViewKind::All) return PrintOrFail(s, o, AllHeaderTexts(s), AllRows(s));
  return PrintOrFail(s, o, ViewHeaderTexts(s, s.ViewTag, 0), AllRows(s));
}

// The entry is in the file by now: a broken pipe is worth a word, not a failure.
void PrintAdded(const Session& s, const CliOptions& o, const HeaderTexts& headers, int row) {
  if (!Print(s, o, headers, RowList(std::vector<int>{row})))
    std::fputs("brivo-cli: warning: the entry was saved, but the output could not be written\n", stderr);
}

// Why a line does not read back as it is written (a time that is none, a number that is
// not a whole 32-bit one), or empty: the paste rule would store something else.
std::string StrictLineProblem(std::string_view text) {
  // Leading line breaks are skipped and only the first line with text is examined. Text with
  // nothing but breaks has no problem here; PrepareAdd still runs it through ImportLine.
  const std::size_t start = text.find_first_not_of("\r\n");
  if (start == std::string_view::npos) return {};
  const std::string_view line = text.substr(0, text.find_first_of("\r\n", start));
  std::vector<std::string_view> tokens;
  // A run of tabs counts as one separator, so empty fields never become tokens. The fields are
  // then the date, the subject and the number, in that order.
  for (std::size_t pos = 0; (pos = line.find_first_not_of('\t', pos)) != std::string_view::npos;) {
    const std::size_t end = std::min(line.find('\t', pos), line.size());
    tokens.push_back(line.substr(pos, end - pos));
    pos = end;
  }
  // Too few fields to hold a number: whether such a line is acceptable is left to ImportLine.
  if (tokens.size() < 3) return {};
  int date = 0, time = 0, day = 0;
  std::size_t taken = 0;
  if (ParseDateField(tokens[0], date, time, day, &taken)) {
    const std::string_view token = tokens[0];
    // ParseDateField tells how many characters it took; whatever is left after the date was meant
    // as a time and would be lost.
    if (taken < token.size())
      return "'" + std::string(token.substr(taken)) + "' after the date is not a time of day HH:MM";
    // A time of a matching form but out of range is read as none.
    const std::size_t clock = token.find_first_of("T ");
    if (time >= kMinutesPerDay && clock != std::string_view::npos)
      return "'" + std::string(token.substr(clock)) + "' after the date is not a time of day HH:MM";
  }
  int number = 0;
  if (!ParseInt(std::string(tokens[2]), number))
    return "the number '" + std::string(tokens[2]) + "' is not a whole number from -2147483648 to 2147483647";
  return {};
}

// Saves a change of entries just applied, as every change in the window ends, and prints
// the new entry's row.
int SaveAndShow(Session& s, const CliOptions& o, const Change& applied) {
  // The save happens in here, as part of the refresh; the result carries its problems and the new
  // entry's row in the list. The change must already be applied to the session.
  const ViewChange change = RefreshAfterEntryChange(s, applied);
  // Changes another program's version had no room for, lines it brought that do not read as
  // written and a backup not kept are told; the save itself went through.
  const bool failed =
      std::any_of(change.saved.problems.begin(), change.saved.problems.end(), [](const Problem& p) {
        return p.kind != Problem::Kind::NotFound && p.kind != Problem::Kind::LossyLines &&
               p.kind != Problem::Kind::NoBackup;
      });
  if (failed) {
    Report(change.saved);
    return Fail("the log was not saved");
  }
  Report(change.saved);
  PrintAdded(s, o, AllHeaderTexts(s), change.row);
  return kDone;
}

// add SUBJECT with its options: the entry built from them.
int RunFriendlyAdd(Session& s, const CliOptions& o) {
  const AddArgs& a = o.add;
  Entry entry;
  int day = s.Today;
  // ResolveDay puts the day found into day, which holds today when --date is absent. The option's
  // own check accepted the form; whether it names a day is settled only here, with the session's
  // date.
  if (a.date && !ResolveDay(*a.date, s.Today, true, true, day))
    return Fail("--date '" + *a.date + "' names no day");
  // The entry carries its day twice, as a day number and as a date key. Both come from the same
  // value and have to agree.
  entry.day = day;
  entry.date = DateKeyOfDayNumber(day);
  entry.time = kNoTime;
  if (a.time) {
    const std::string& t = *a.time;
    int h = 0, m = 0;
    // Five characters with the colon third, then the range: 07:30 becomes 7 * 60 + 30 = 450, 24:00
    // does not pass IsBadTime. The option itself stores the text unchecked, so this is where a bad
    // time is refused.
    if (t.size() != 5 || t[2] != ':' || !ParseInt(t.substr(0, 2), h) || !ParseInt(t.substr(3), m) ||
        IsBadTime(h, m))
      return Fail("--time '" + t + "' is not a time of day HH:MM");
    entry.time = h * 60 + m;
  }
  if (a.number && !ParseInt(*a.number, entry.number))
    return Fail("--num '" + *a.number + "' is not a whole number from -2147483648 to 2147483647");
  entry.subject = FieldText(a.word);
  // Collects the names the log does not have yet and hands them to the change, which brings them
  // in together with the entry.
  std::vector<std::string> newTags;
  for (const std::string& name : a.tags) {
    const std::string clean = FieldText(name);
    if (clean.empty()) return Fail("--tag needs a name");
    const int tag = FindOrAddTag(s, newTags, clean);
    // An id the entry already has is not added again, so the same tag given twice counts once.
    if (std::find(entry.tags.begin(), entry.tags.end(), tag) == entry.tags.end()) entry.tags.push_back(tag);
  }
  entry.mark = kMarkSelect;
  Change change = MakeAddChange(s, std::move(entry), ChangeKind::Import, std::move(newTags));
  ApplyBeforeRefresh(s, change);
  return SaveAndShow(s, o, change);
}

// Whether the word of add is a TAB-separated line (today's `add LINE`, `add -- LINE`).
bool IsLine(const AddArgs& a) { return a.line || a.word.empty() || a.word.find('\t') != std::string::npos; }

// Does the part of add that needs no log: it refuses a bad line or a bad mix of options, and reads
// stdin into o.rows for RunAdd. A single line or a SUBJECT leaves o.rows empty.
int PrepareAdd(CliOptions& o) {
  AddArgs& a = o.add;
  // An empty word is a line with nothing in it, refused as such.
  const bool line = IsLine(a) || a.word.empty();
  if ((line || a.word == "-") && (!a.tags.empty() || a.number || a.date || a.time))
    return Fail("--tag, --num, --date and --time are for add SUBJECT, not for a line");
  // Only the word - means stdin; given to --line, it is a line like any other.
  if (a.word == "-" && !a.line) {
    std::string why;
    std::string bytes;
    if (!ReadInput("-", bytes, why)) return Fail(why);
    auto rows = std::make_shared<ImportRows>();
    int number = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
      std::size_t end = bytes.find('\n', pos);
      if (end == std::string::npos) end = bytes.size();
      std::string l = bytes.substr(pos, end - pos);
      pos = end + 1;
      // Blank lines are counted before they are skipped, so the number in a refusal matches the
      // input as the user sees it.
      ++number;
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.find_first_not_of(" \t") == std::string::npos) continue;
      std::string problem = a.lenient ? "" : StrictLineProblem(l);
      if (problem.empty()) {
        // A fresh session for each line, so that no line sees another. What is kept is the line as
        // the log would write it, which is the form AddLogLines works on.
        Session scratch;
        Change applied;
        const Result r = ImportLine(scratch, l, &applied);
        if (r) {
          const EntryView e = scratch.EntryList.View(static_cast<std::size_t>(applied.entry.to));
          rows->Append(SavedLine(scratch, e), e.date, e.time);
        } else {
          problem = r.problems.empty() ? "refused" : RefusalText(r.problems.front());
        }
      }
      // One bad line ends the whole command. o.rows is not set until all lines have passed, so
      // nothing of the input is added.
      if (!problem.empty()) return Fail("line " + std::to_string(number) + " of stdin refused: " + problem);
    }
    rows->Finish();
    if (rows->size() == 0) return Fail("stdin held no line to add");
    o.rows = std::move(rows);
    return kDone;
  }
  // Without --lenient a line that would be stored differently from what it says is refused. The
  // same test runs on each stdin line above.
  if (line && !a.lenient) {
    const std::string problem = StrictLineProblem(a.line ? *a.line : a.word);
    if (!problem.empty())
      return Fail("line refused: " + problem + " (--lenient stores it as the window's Paste does)");
  }
  if (line) {
    // Checked on a log of its own first, so that a refused line takes no lock.
    Session scratch;
    if (const Result r = ImportLine(scratch, a.line ? *a.line : a.word); !r) {
      Report(r);
      return kBadInput;
    }
  }
  return kDone;
}

int RunAdd(Session& s, const CliOptions& o) {
  // The rows come from PrepareAdd. They are added without looking for duplicates, so an entry the
  // log already holds is added once more, unlike with import.
  if (o.rows) return AddLogLines(s, *o.rows, false);
  if (!IsLine(o.add)) return RunFriendlyAdd(s, o);
  Change applied;
  if (const Result imported = ImportLine(s, o.add.line ? *o.add.line : o.add.word, &applied); !imported) {
    Report(imported);
    return kBadInput;
  }
  return SaveAndShow(s, o, applied);
}

void AddOptions(CommandOptions& c, CliOptions& o) {
  AddArgs& a = o.add;
  c.Word("SUBJECT",
         "the entry's subject; a TAB-separated LINE (date, subject, number, tags), or - for such "
         "lines on stdin",
         a.word, true, "--line");
  c.Value("--line", "LINE", "the entry as a TAB-separated line: date (and time), subject, number, tags",
          [&a](const std::string& v) {
            a.line = v;
            return std::string();
          });
  c.Value(
      "--tag", "NAME", "a tag of the entry (again for more)",
      [&a](const std::string& v) {
        a.tags.push_back(v);
        return std::string();
      },
      true);
  // The number is checked while the line is parsed, so a bad one is a usage error, but kept as
  // text; RunFriendlyAdd converts it again.
  c.Value("--num", "N", "its number (default 0)", [&a](const std::string& v) -> std::string {
    int n = 0;
    if (!ParseInt(v, n)) return "a whole number";
    a.number = v;
    return {};
  });
  c.Value("--date", "DATE",
          "its day (default today): YYYY-MM-DD, today, yesterday, -3d, a weekday (mon: the last one, "
          "today included)",
          [&a](const std::string& v) -> std::string {
            // A day word passes at once. Anything else must be read whole as a date with no time:
            // 2024-03-05T07:30 is refused here, since --time is the place for the clock.
            if (!IsDayText(v, true)) {
              int date = 0, time = 0, day = 0;
              std::size_t taken = 0;
              if (!ParseDateField(v, date, time, day, &taken) || taken != v.size() || time != kNoTime)
                return "a date";
            }
            a.date = v;
            return {};
          });
  c.Value("--time", "HH:MM", "its time of day (default none)", [&a](const std::string& v) {
    a.time = v;
    return std::string();
  });
  c.Flag("--lenient",
         "store a line as the window's Paste does: a bad time as none, a bad number as its digits",
         [&a] { a.lenient = true; });
}

void DueOptions(CommandOptions& c, CliOptions& o) {
  c.Value("--within", "DAYS", "also the tags due in the next DAYS days (default 0: today and overdue)",
          IntValue([&o](int n) { o.dueWithin = n; }));
  c.Flag("--notify",
         "also send a desktop notification for each tag due (within NotifyWithin days without --within), "
         "once a day",
         [&o] { o.notify = true; });
}

void IcsOptions(CommandOptions& c, CliOptions& o) {
  c.Value("--alarm", "HH:MM", "a reminder at that time on the first day of each event",
          [&o](const std::string& v) -> std::string {
            const std::size_t colon = v.find(':');
            int h = -1, m = -1;
            // The hour may have one digit, the minutes need two: 7:05 gives 7 * 60 + 5 = 425.
            // ParseInt accepts signs, so they are refused by hand; the length tests come first and
            // keep v[colon + 1] inside the text.
            if (colon == std::string::npos || colon == 0 || colon > 2 || v.size() - colon != 3 ||
                !ParseInt(v.substr(0, colon), h) || !ParseInt(v.substr(colon + 1), m) || h < 0 || h > 23 ||
                m < 0 || m > 59 || v[0] == '+' || v[0] == '-' || v[colon + 1] == '+' || v[colon + 1] == '-')
              return "a time of day HH:MM";
            o.alarmMinute = h * 60 + m;
            return {};
          });
  c.Value("--output", "FILE",
          "write the calendar to FILE, replacing it only once the whole calendar is written",
          [&o](const std::string& v) -> std::string {
            // An empty name is refused because an empty output stands for stdout.
            if (v.empty()) return "a file name";
            o.output = v;
            return {};
          });
}

void FilterOptions(CommandOptions& c, CliOptions& o) {
  FilterArgs& f = o.filter;
  // Makes the function for --subject or --tag: the text and the kind of test are set together,
  // since both options share the one text field.
  auto test = [&f](FilterTest t) {
    return [&f, t](const std::string& v) {
      f.text = v;
      f.test = t;
      return std::string();
    };
  };
  c.Value("--subject", "TEXT", "entries whose subject contains TEXT", test(FilterTest::Subject));
  c.Value("--tag", "NAME", "entries that carry tag NAME (found whatever its letter case)",
          test(FilterTest::Tag));
  c.Flag("--untagged", "entries without a tag", [&f] { f.test = FilterTest::Untagged; });
  // These three write the same f.test, so a second one would silently replace the first.
  c.OneOf({"--subject", "--tag", "--untagged"});
  c.Flag("--not", "the entries that fail the subject, tag or untagged test instead",
         [&f] { f.negate = true; });
  c.Flag("--match-case", "letter case counts in the subject test", [&f] { f.matchCase = true; });
  c.Value("--after", "DATE",
          "entries after the date (exclusive): YYYY-MM-DD, today, yesterday, -7d, -2w, -1m",
          DayValue(f.afterText));
  c.Value("--before", "DATE", "entries before the date (exclusive)", DayValue(f.beforeText));
  c.Value("--min", "N", "entries whose number is at least N", IntValue([&f](int n) { f.minNumber = n; }));
  c.Value("--max", "N", "entries whose number is at most N", IntValue([&f](int n) { f.maxNumber = n; }));
  c.Flag("--nonzero", "entries whose number is not 0", [&f] { f.nonzero = true; });
}

// True when path names no file yet, or an empty regular file (not a pipe nor "-").
bool NoLogYet(const std::string& path) {
  // Names that can stand for a pipe, a device or a directory are ruled out by their form, before
  // the file system is asked.
  if (path.empty() || path == "-" || path.ends_with('/') || path.starts_with("/dev/") ||
      path.starts_with("/proc/"))
    return false;
  std::error_code ec;
  const std::filesystem::file_status st = std::filesystem::status(path, ec);
  // Looked at before ec, which may be set for a missing file too; a missing file is the case
  // wanted here, not an error.
  if (st.type() == std::filesystem::file_type::not_found) return true;
  return !ec && st.type() == std::filesystem::file_type::regular &&
         std::filesystem::file_size(path, ec) == 0 && !ec;
}

int PrepareImport(CliOptions& o) {
  ImportArgs& a = o.import;
  const std::string source = a.source.empty() ? "-" : a.source;
  Format format = o.format;
  // Without --format the extension decides, in lower case only. stdin is \"-\" and has no
  // extension, so it needs --format, and so does data.CSV.
  if (!o.formatGiven) {
    const auto dot = source.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : source.substr(dot + 1);
    if (ext == "csv")
      format = Format::Csv;
    else if (ext == "tsv" || ext == "txt")
      format = Format::Tsv;
    else if (ext == "json")
      format = Format::Json;
    else if (ext == "jsonl")
      format = Format::Jsonl;
    else
      return Fail("import needs --format csv, tsv, json or jsonl for '" + source + "'"), kUsage;
  }
  // Fail prints the message, and the comma then makes kUsage the status returned in place of
  // Fail's own.
  if (format == Format::Table) return Fail("import reads csv, tsv, json or jsonl, not a table"), kUsage;
  if (!a.dateFormat.empty() && a.dateFormat != "DD.MM.YYYY" && a.dateFormat != "MM/DD/YYYY")
    return Fail("--date-format takes DD.MM.YYYY or MM/DD/YYYY, not '" + a.dateFormat + "'"), kUsage;
  InputBytes input;
  std::string why;
  if (!input.Read(source, why)) return Fail(why);
  // Into a log that is not there yet or empty, the lines go straight to the file that
  // becomes the new log, and are not held in memory.
  std::shared_ptr<SafeFile> out;
  if (!a.dryRun && NoLogYet(o.logPath)) {
    out = std::make_shared<SafeFile>();
    // When the new file cannot be opened the import still goes on, with the lines held in memory
    // instead.
    if (!OpenSafeFile(*out, o.logPath)) out.reset();
  }
  ImportRows rows = ReadImport(input.view(), format, a, std::move(out));
  if (!rows.error.empty()) return Fail("import: " + rows.error + "; nothing was imported");
  // With 25 refused lines, 20 are shown and the rest is told as \"5 more lines refused\".
  constexpr std::size_t kShown = 20;
  for (std::size_t i = 0; i < rows.refused.size() && i < kShown; ++i)
    std::fprintf(stderr, "brivo-cli: import: line %d refused: %s\n", rows.refused[i].line,
                 rows.refused[i].why.c_str());
  if (rows.refused.size() > kShown)
    std::fprintf(stderr, "brivo-cli: import: %zu more lines refused\n", rows.refused.size() - kShown);
  // Decided before o.rows is set, so without --skip-bad a single refused row stops the import
  // ahead of any change to the log.
  if (!rows.refused.empty() && !a.skipBad)
    return Fail("nothing was imported (--skip-bad imports the other rows)");
  o.rows = std::make_shared<ImportRows>(std::move(rows));
  return kDone;
}

// Needs the rows PrepareImport has read. Lines the log already holds are skipped, so importing the
// same file twice adds nothing the second time.
int RunImport(Session& s, const CliOptions& o) { return AddLogLines(s, *o.rows, true, o.import.dryRun); }

void ImportOptions(CommandOptions& c, CliOptions& o) {
  ImportArgs& a = o.import;
  c.Word("FILE", "the file to read, or - for stdin (the default)", a.source, false);
  c.Value("--map", "FIELD=COLUMN,...", "the columns (or JSON keys) of date, time, subject, number and tags",
          [&a](const std::string& v) -> std::string {
            std::size_t pos = 0;
            // The loop also runs at pos == v.size(), so an empty value or a trailing comma yields
            // an empty pair and is refused. \"date=Day,subject=What\" gives two pairs; the first =
            // splits each, so a column name may contain = but no comma.
            while (pos <= v.size()) {
              const std::size_t comma = std::min(v.find(',', pos), v.size());
              const std::string pair = v.substr(pos, comma - pos);
              const std::size_t eq = pair.find('=');
              if (eq == std::string::npos || eq == 0 || eq + 1 == pair.size()) return "FIELD=COLUMN pairs";
              const std::string field = pair.substr(0, eq);
              if (field != "date" && field != "time" && field != "subject" && field != "number" &&
                  field != "tags")
                return "date, time, subject, number or tags as FIELD";
              a.map.emplace_back(field, pair.substr(eq + 1));
              pos = comma + 1;
            }
            return {};
          });
  c.Value("--date-format", "FORM", "dates as DD.MM.YYYY or MM/DD/YYYY (default YYYY-MM-DD)",
          [&a](const std::string& v) -> std::string {
            if (v != "DD.MM.YYYY" && v != "MM/DD/YYYY") return "DD.MM.YYYY or MM/DD/YYYY";
            a.dateFormat = v;
            return {};
          });
  c.Flag("--dry-run", "print the lines that would be added, and add nothing", [&a] { a.dryRun = true; });
  c.Flag("--skip-bad", "import the rows that can be read even when others are refused",
         [&a] { a.skipBad = true; });
}

int RunEntries(Session& s, const CliOptions& o) {
  FilterCriteria c;
  std::string why;
  const FilterAsked asked = CriteriaOf(s, o.filter, c, why);
  if (asked == FilterAsked::Refused) return Fail(why);
  std::vector<int> rows;
  // Tests the stored entries one by one without building a view, so the rows are indexes into
  // EntryList and come out in its order.
  rows.reserve(s.EntryList.size());
  for (std::size_t i = 0; i < s.EntryList.size(); ++i)
    if (asked == FilterAsked::Nothing || EntryMatches(s, c, static_cast<int>(i)))
      rows.push_back(static_cast<int>(i));
  // There is no table form of the stored entries, so the default format becomes tsv.
  const Format format = o.format == Format::Table ? Format::Tsv : o.format;
  if (WriteEntries(stdout, s, rows, format)) return kDone;
  return Fail("cannot write the output");
}

int RunReport(Session& s, const CliOptions& o) {
  // 0 stands for no single tag, which gives a row per tag in use.
  int tag = 0;
  if (!o.tagName.empty()) {
    std::string why;
    tag = FindTag(s, o.tagName, why);
    if (tag <= 0) return Fail(why);
  }
  const Format format = o.format == Format::Jsonl ? Format::Json : o.format;
  if (WriteCellRows(stdout, ReportRows(s, tag, o.period), format, TableColumns())) return kDone;
  return Fail("cannot write the output");
}

void ReportOptions(CommandOptions& c, CliOptions& o) {
  c.Value("--tag", "NAME", "only the entries of tag NAME (default: a row per tag in use)",
          [&o](const std::string& v) {
            o.tagName = v;
            return std::string();
          });
  c.Value("--by", "PERIOD", "week (from Monday), month (the default) or year",
          [&o](const std::string& v) -> std::string {
            if (v == "week")
              o.period = Period::Week;
            else if (v == "month")
              o.period = Period::Month;
            else if (v == "year")
              o.period = Period::Year;
            else
              return "week, month or year";
            return {};
          });
}

// The names of the log's tags, a line each: what the shells' completion offers.
int RunTagNames(Session& s, const CliOptions&) {
  std::string text;
  // Ids of 0 and below are no tags to offer, and a name with a line break in it would read as two
  // names.
  for (const auto& [name, tag] : s.TagMap)
    if (tag > 0 && name.find_first_of("\r\n") == std::string::npos) text += name + "\n";
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? kDone : kBadInput;
}

// The tag a command names, as the log spells it, for the commands that look it up by name.
CliOptions WithTagFound(const Session& s, const CliOptions& o, int& status) {
  // Returns a copy whose tagName is the log's own spelling, because RunChart finds the tag by
  // exact name only. An empty name, as in stats without TAG, passes through. The copy is of use
  // only when status is kDone.
  CliOptions found = o;
  status = kDone;
  if (o.tagName.empty()) return found;
  std::string why;
  const int tag = FindTag(s, o.tagName, why);
  if (tag <= 0) {
    status = Fail(why);
    return found;
  }
  found.tagName = s.TagNames[static_cast<std::size_t>(tag)];
  return found;
}

}  // namespace

// Adds one line to the file without the whole log being loaded. An empty result means that nothing
// was done or told and the caller has to take the usual way; a status means the command is
// finished.
std::optional<int> QuickAddCommand(Session& s, const CliOptions& o) {
  Change applied;
  // A TAB-separated line only: the friendly form spells its tags as the log does, which
  // takes the log.
  if (o.rows || !IsLine(o.add) || o.add.lenient) return std::nullopt;
  if (!s.file.lock || !ImportLine(s, o.add.line ? *o.add.line : o.add.word, &applied))
    return std::nullopt;  // the usual way says why
  const QuickAdd added = AppendIfLast(s, *s.file.lock, s.CurrentFile, applied.entry.after);
  // Three ends are possible: not appended but without a problem goes the usual way, not appended
  // with a problem is a failure, and appended goes on to print the row.
  if (!added.appended && added.result.ok()) return std::nullopt;
  if (!added.appended) {
    Report(added.result);
    return Fail("the log was not saved");
  }
  // The entry's row as the whole log's list shows it: its interval and the log's count.
  EntryRecord& e = s.EntryList[0];
  e.mark = kMarkNone;
  e.tagInterval = added.previousDay != 0 ? e.day - added.previousDay : -1;
  HeaderTexts headers = AllHeaderTexts(s);
  headers[2] = "Subj:" + std::to_string(added.entries);
  PrintAdded(s, o, headers, 0);
  return kDone;
}

const std::vector<CommandRow>& Commands() {
  // Static, because ParseArgs and BuildCommandLine keep pointers to its rows. A row without a run
  // function, help or _completion, is answered inside ParseArgs and must not be run.
  static const std::vector<CommandRow> kCommands = {
      {"list", "list", "all entries, as the main list shows them after start-up", nullptr, RunList},
      {"next", "next", "the Next view: when each tag is next due", nullptr, RunNext},
      {"due", "due [--within DAYS] [--notify]", "the Next view's tags due on or before today + DAYS",
       DueOptions, RunDue},
      {"tag", "tag NAME", "the entries that carry tag NAME",
       [](CommandOptions& c, CliOptions& o) { c.Word("NAME", "the tag's name, as written", o.tagName); },
       RunTag},
      {"filter", "filter [OPTIONS]", "the entries that pass the filter", FilterOptions, RunFilter},
      {"add", "add SUBJECT [OPTIONS]",
       "add one entry (--line LINE: a TAB-separated line; -: such lines on stdin) and save the log",
       AddOptions, RunAdd, true, PrepareAdd},
      {"entries", "entries [FILTER]",
       "every entry as stored, for other programs (--format csv, tsv, json or jsonl), narrowed as filter "
       "narrows",
       FilterOptions, RunEntries},
      {"import", "import [FILE|-]",
       "add the entries of a csv, tsv, json or jsonl file (as entries writes them) in one save",
       ImportOptions, RunImport, true, PrepareImport},
      {"report", "report [--by P]", "per period and tag: the count, sum and mean of the numbers",
       ReportOptions, RunReport},
      {"ics", "ics [--alarm HH:MM] [--output FILE]",
       "the Next view's predicted dates as an iCalendar file; overdue tags on today", IcsOptions, RunIcs},
      {"backups", "backups", "the backups of the log, newest first, numbered for restore", nullptr,
       RunBackups},
      {"restore", "restore N",
       "make backup N (of backups) the log again; the version it replaces becomes a backup",
       [](CommandOptions& c, CliOptions& o) {
         c.Word("N", "the backup's number in the list of backups", o.backupText);
       },
       RunRestore, true},
      {"sync-merge", "sync-merge [--dry-run]",
       "merge the sync tool's conflict copies of the log into it, and tell what was merged",
       [](CommandOptions& c, CliOptions& o) {
         c.Flag("--dry-run", "only list what would be merged; write nothing", [&o] { o.dryRun = true; });
       },
       RunSyncMerge, true, nullptr, false, true},
      {"stats", "stats [TAG]",
       "per tag (or for TAG): entries, first and last date, mean, median and quartiles of the "
       "intervals, the next date and the window it usually falls in, total and mean of the numbers",
       [](CommandOptions& c, CliOptions& o) { c.Word("TAG", "one tag's name", o.tagName, false); },
       [](Session& s, const CliOptions& o) {
         int status = kDone;
         const CliOptions found = WithTagFound(s, o, status);
         return status == kDone ? RunStats(s, found, stdout, TableColumns()) : status;
       }},
      {"chart", "chart TAG", "the intervals of TAG as bars, as wide as the terminal",
       [](CommandOptions& c, CliOptions& o) { c.Word("TAG", "the tag's name", o.tagName); },
       [](Session& s, const CliOptions& o) {
         int status = kDone;
         const CliOptions found = WithTagFound(s, o, status);
         if (status != kDone) return status;
         // Stays 0 when stdout is no terminal, and RunChart then looks at $COLUMNS before its
         // default.
         int columns = 0;
         return RunChart(s, found, stdout, ColourTerminal(columns) ? columns : 0);
       }},
      {"help", "help [COMMAND]", "this usage, or the options of COMMAND",
       [](CommandOptions& c, CliOptions& o) { c.Word("COMMAND", "a command's name", o.helpTopic, false); },
       nullptr},
      {"_tags", "_tags", "the log's tag names, a line each (for completion)", nullptr, RunTagNames, false,
       nullptr, true},
      // Read by the parser, like help: it needs no log.
      {"_completion", "_completion SHELL", "the completion script for bash, zsh or fish",
       [](CommandOptions& c, CliOptions& o) { c.Word("SHELL", "bash, zsh or fish", o.shell); }, nullptr,
       false, nullptr, true},
  };
  return kCommands;
}

bool ColourTerminal(int& columns) {
  columns = 0;
#ifdef _WIN32
  return false;  // the console needs its virtual-terminal mode for escapes; ask with --color always
#else
  if (isatty(STDOUT_FILENO) != 1) return false;
  winsize ws{};
  // When the size cannot be read columns stays 0, for unknown, but stdout is still reported as a
  // terminal.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) columns = ws.ws_col;
  return true;
#endif
}

int FindTag(const Session& s, const std::string& name, std::string& why) {
  // The exact spelling wins, so with both Car and car in the log each can still be named. Only a
  // name found in neither form goes on to the search without letter case.
  if (const auto it = s.TagMap.find(name); it != s.TagMap.end() && it->second > 0) return it->second;
  const std::string wanted = LowerCaseUtf8(name);
  std::vector<int> found;
  // Starts at 1, as id 0 is no tag, and passes over empty names. All matches are collected, so
  // that CAR, fitting both Car and car, is refused with the two spellings listed and not settled
  // by their order.
  for (std::size_t t = 1; t < s.TagNames.size(); ++t)
    if (!s.TagNames[t].empty() && LowerCaseUtf8(s.TagNames[t]) == wanted)
      found.push_back(static_cast<int>(t));
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    why = "no tag is named '" + name + "'";
  } else {
    why = "'" + name + "' is the name of more than one tag whatever its letter case (";
    for (std::size_t k = 0; k < found.size(); ++k)
      why += (k > 0 ? ", " : "") + s.TagNames[static_cast<std::size_t>(found[k])];
    why += "): give it as the log spells it";
  }
  return 0;
}

FilterAsked CriteriaOf(const Session& s, const FilterArgs& f, FilterCriteria& c, std::string& why) {
  // Starts from empty criteria, so nothing of an earlier filter stays in c. When the result is
  // Refused, c may be half filled and only why is of use.
  c = FilterCriteria{};
  for (const auto& [text, into, option] :
       {std::tuple{&f.afterText, &c.fromDay, "--after"}, std::tuple{&f.beforeText, &c.toDay, "--before"}}) {
    if (text->empty()) continue;
    if (!ResolveDay(*text, s.Today, false, false, *into)) {
      why = std::string(option) + " '" + *text + "' names no day";
      return FilterAsked::Refused;
    }
  }
  if (f.nonzero) c.numberTests |= kNumberNonZero;
  if (f.minNumber) {
    c.numberTests |= kNumberAtLeast;
    c.minNumber = *f.minNumber;
  }
  if (f.maxNumber) {
    c.numberTests |= kNumberAtMost;
    c.maxNumber = *f.maxNumber;
  }
  // A range given the wrong way round is turned: --min 9 --max 3 selects 3 to 9.
  if (f.minNumber && f.maxNumber && c.minNumber > c.maxNumber) std::swap(c.minNumber, c.maxNumber);
  // --not or --match-case alone does not count as a filter, since there is no test for them to act
  // on.
  if (f.test == FilterTest::Subject && f.text.empty() && c.fromDay == kNoDay && c.toDay == kNoDay &&
      c.numberTests == 0)
    return FilterAsked::Nothing;
  // --tag with an empty name asks for entries without a tag, the same as --untagged.
  if (f.test == FilterTest::Untagged || (f.test == FilterTest::Tag && f.text.empty())) {
    c.tag = kMatchUntagged;
  } else if (f.test == FilterTest::Tag) {
    c.tag = FindTag(s, f.text, why);
    if (c.tag <= 0) return FilterAsked::Refused;
  }
  c.negate = f.negate;
  c.ignoreCase = !f.matchCase;
  c.pattern = c.tag > 0 ? s.TagNames[static_cast<std::size_t>(c.tag)] : f.text;
  return FilterAsked::Criteria;
}

namespace {

// True when the lines may be written as the whole new log: the log was empty and they are
// in date order, so that the file then holds exactly them, with no entry list built. Under
// the lock the command holds, and only onto the version of the file the session read (and
// with rows.out, the file it was opened for).
bool WholeLogApplies(const Session& s, const ImportRows& rows) {
  if (!rows.sorted || !s.EntryList.empty() || !s.file.writable || !s.file.lock || !s.file.lock->held())
    return false;
  int error = 0;
  // The file is looked at again just before it would be replaced. If it is no longer the one the
  // session read, the lines go the usual way through the session.
  const FileIdentity now = IdentityOf(s.CurrentFile, &error);
  if (error != 0 || now != s.file.identity) return false;
  std::string target;
  // Lines written ahead belong to the target found when the file was opened; should the log's path
  // lead elsewhere now, they must not be committed there.
  return !rows.out || (ResolveLogPath(s.CurrentFile, target, error) && target == rows.out->target);
}

SavedChange WriteWholeLog(Session& s, ImportRows& rows) {
  SavedChange saved;
  const std::string& path = s.CurrentFile;
  // Once per session the existing file is kept as a backup before it is replaced. If that fails,
  // the function returns with the log untouched.
  if (s.file.identity.exists && !s.file.backedUp) {
    if (const Result kept = KeepBackup(path); !kept) {
      saved.result = kept;
      return saved;
    }
    s.file.backedUp = true;
  }
  SafeFile own;
  SafeFile& file = rows.out ? *rows.out : own;
  // With rows.out the file is already open and the opening is skipped. The commit comes last, so a
  // failed write does not replace the log.
  if ((!rows.out && !OpenSafeFile(file, path)) || !WriteSafeFile(file, rows.bytes) || !CommitSafeFile(file)) {
    saved.result = Result::CantCreate(path, file.error);
    return saved;
  }
  saved.written = true;
  return saved;
}

}  // namespace

int AddLogLines(Session& s, ImportRows& rows, bool dedupe, bool dryRun) {
  // A dry run never counts as whole, so lines written ahead are taken back and can be printed, and
  // nothing is committed.
  const bool whole = !dryRun && WholeLogApplies(s, rows);
  // Lines written ahead for a new log are held again when the log is not empty after all.
  if (rows.out && !whole && !rows.TakeBack())
    return Fail("the lines read could not be kept; nothing was added");
  std::vector<std::size_t> taken;
  std::size_t duplicates = 0;
  // When every line is taken, taken stays empty and line() reads the rows directly. Check this
  // flag before using taken, or an add to an empty log looks like nothing to do.
  const bool all = !dedupe || s.EntryList.empty();
  if (!all) {
    std::unordered_map<std::string, int> held;
    held.reserve(s.EntryList.size());
    // Counts how often the log holds each line, and each match uses one up. With a line twice in
    // the log and three times in the input, two are skipped and the third is added.
    for (std::size_t i = 0; i < s.EntryList.size(); ++i) ++held[SavedLine(s, s.EntryList.View(i))];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto it = held.find(std::string(rows.Line(i)));
      if (it != held.end() && it->second > 0) {
        --it->second;
        ++duplicates;
        continue;
      }
      taken.push_back(i);
    }
  }
  const std::size_t count = all ? rows.size() : taken.size();
  auto line = [&](std::size_t k) { return rows.Line(all ? k : taken[k]); };
  const std::string skipped = dedupe ? ", " + std::to_string(duplicates) +
                                           (duplicates == 1 ? " line" : " lines") + " already in the log"
                                     : "";
  const char* entries = count == 1 ? "entry" : "entries";
  if (dryRun) {
    std::string text;
    // The lines go to stdout and the count to stderr, so the output can be piped on as plain log
    // lines.
    for (std::size_t k = 0; k < count; ++k) text.append(line(k)).append("\n");
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fprintf(stderr, "brivo-cli: would add %zu %s%s; nothing was written\n", count, entries,
                 skipped.c_str());
    return kDone;
  }
  // Returns before any save, so an import that brings nothing new leaves the file as it is.
  if (count == 0) {
    std::fprintf(stderr, "brivo-cli: added 0 entries%s\n", skipped.c_str());
    return kDone;
  }
  auto edits = [&] {
    // Makes the changes afresh on each call, with an empty old line and the new line as its
    // replacement. Besides the call below, SaveTakenBack is given this function itself, not a
    // list.
    std::vector<LineChange> made;
    made.reserve(count);
    for (std::size_t k = 0; k < count; ++k) made.push_back({{}, std::string(line(k))});
    return made;
  };
  SavedChange saved;
  if (whole) {
    saved = WriteWholeLog(s, rows);
  } else {
    // An empty log can still get here, for instance when the lines are not in date order. They are
    // then loaded in one go, and the sort below puts them in order before the save.
    if (s.EntryList.empty()) {
      LoadLogBytes(s, rows.bytes);  // the log's own reader takes them all at once
    } else {
      std::vector<LineChange> put = edits();
      ApplyLineChanges(s, put, false);
    }
    SortByDate(s);
    saved = SaveTakenBack(s, edits);
  }
  Report(saved.result);
  // Report has told the problems by now, and they may accompany a save that worked; written alone
  // decides whether the command failed.
  if (!saved.written) return Fail("the log was not saved; nothing was added");
  std::fprintf(stderr, "brivo-cli: added %zu %s%s\n", count, entries, skipped.c_str());
  return kDone;
}

int TableColumns() {
  int columns = 0;
  if (ColourTerminal(columns) && columns > 0) return columns;
  // Used when stdout is no terminal or its width is unknown. A negative or unreadable $COLUMNS
  // gives 0, the same as when it is not set.
  const char* env = std::getenv("COLUMNS");
  return env ? std::max(0, std::atoi(env)) : 0;
}

RowList AllRows(const Session& s) { return RowList::All(s.RowCount()); }

bool Print(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows) {
  // The JSON forms take no headers. The other cases return at once, so everything below the switch
  // is for the table only.
  switch (o.format) {
    case Format::Tsv: return WriteTsv(stdout, s, header, rows);
    case Format::Csv: return WriteCsv(stdout, s, header, rows);
    case Format::Json: return WriteJson(stdout, s, rows);
    case Format::Jsonl: return WriteJson(stdout, s, rows, true);
    case Format::Table: break;
  }
  int columns = 0;
  const bool terminal = ColourTerminal(columns);
  TableStyle style;
  if (o.color == ColorMode::Always) {
    style.colour = true;
  } else if (o.color == ColorMode::Auto && terminal) {
    // Under auto, a NO_COLOR that is set and not empty, or TERM=dumb, turns colour off. --color
    // always skips these tests and colours even into a pipe.
    const char* noColour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    style.colour = (!noColour || !*noColour) && !(term && std::string(term) == "dumb");
  }
  // The terminal's own width wins; otherwise TableColumns falls back to $COLUMNS, and to 0 when
  // that says nothing.
  style.maxColumns = terminal && columns > 0 ? columns : TableColumns();
  return WriteTable(stdout, s, header, rows, style);
}

int PrintOrFail(const Session& s, const CliOptions& o, const HeaderTexts& header, const RowList& rows) {
  if (Print(s, o, header, rows)) return kDone;
  return Fail("cannot write the output");
}

}  // namespace brivo::cli
