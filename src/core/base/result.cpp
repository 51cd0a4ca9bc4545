// SPDX-License-Identifier: MIT
#include "core/base/result.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace brivo {

// Builds the problems a Result carries and turns them into text for message boxes, a status line
// and the command line. A factory fills a Problem with its kind and the fields its text needs and
// wraps it in a Result of one problem; Then joins results in order. BoxOf maps a kind to its
// message, which Messages collects as boxes and CliText flattens into lines. StatusText takes the
// NoBackup problems, which Messages leaves out.
std::string RefusalText(const Problem& p) {
  switch (p.refusal) {
    case Refusal::Empty: return "the line is empty";
    case Refusal::BadDate: return "'" + p.dateText + "' is not a valid date";
    case Refusal::TooFewFields: return "a line needs a date, a subject and a number, separated by TABs";
    // Has no wording of its own and gets the general text below.
    case Refusal::NextView: break;
  }
  return "the line was refused";
}

// strerror may reuse its buffer on a later call, so the text is copied into a string at once.
std::string ErrorText(int error) { return std::strerror(error); }

namespace {

// Shared by BoxOf and StatusText so that both say the same; the path is the backup's, not the
// log's.
std::string NoBackupText(const Problem& p) {
  return "The change was saved, but the old version could not be kept in '" + p.path +
         "': " + ErrorText(p.error) + " (" + std::to_string(p.error) + ").";
}

// The lines p quotes, each on a line of its own after a blank one: "line 4: <text>".
std::string QuotedLines(const Problem& p) {
  std::string text;
  // The first line gets two newlines, which make the blank line, and later ones get one. Without
  // quoted lines the text stays empty, so callers can append it unconditionally.
  for (const QuotedLine& q : p.lines)
    text += (text.empty() ? "\n\n" : "\n") + ("line " + std::to_string(q.line) + ": ") + q.text;
  return text;
}

// The message the window shows for p; none for a refused line.
std::optional<Message> BoxOf(const Problem& p) {
  switch (p.kind) {
    case Problem::Kind::CantOpen: return Message{"Can't open '" + p.path + "'", "error"};
    case Problem::Kind::CantCreate:
      return Message{"Can't create " + p.path + " .(" + std::to_string(p.error) + ")", "error"};
    case Problem::Kind::FileSaveError: return Message{kFileSaveError, "Warning", MessageKind::Warning};
    // No box: CliText words this kind itself through RefusalText.
    case Problem::Kind::LineRefused: break;
    // No box, and no text from StatusText or CliText either, so a cancelled step stays silent.
    case Problem::Kind::Cancelled: break;
    case Problem::Kind::Missing:
      return Message{"Can't open '" + p.path + "': there is no such file.", "error"};
    case Problem::Kind::NotRegular:
      return Message{"Can't open '" + p.path + "': it is not a regular file.", "error"};
    case Problem::Kind::NotALog:
      return Message{"'" + p.path + "' does not look like a Brivo log: " + std::to_string(p.count) + " of " +
                         std::to_string(p.total) +
                         " lines have no date. It is never written; a change asks for a file to save to." +
                         QuotedLines(p),
                     "Warning", MessageKind::Warning};
    case Problem::Kind::LossyLines:
      return Message{std::to_string(p.count) + " of " + std::to_string(p.total) +
                         " lines could not be read as written; they show as 2001-01-01 or with a cut "
                         "number, and each stays in " +
                         p.path + " as it is until its entry is changed" + QuotedLines(p),
                     "Warning", MessageKind::Warning};
    case Problem::Kind::Busy:
      return Message{"'" + p.path +
                         "' is being changed by another program, and the change was not saved. Try again "
                         "in a moment.",
                     "error"};
    case Problem::Kind::NotWritable:
      return Message{"'" + p.path +
                         "' was not read as a log, so the change is not saved over it. Choose a file to "
                         "save the log to.",
                     "Warning", MessageKind::Offer};
    // Messages skips this kind before it asks for a box, so this one serves CliText.
    case Problem::Kind::NoBackup: return Message{NoBackupText(p), "Warning"};
    // Here count holds the limit in MiB, not a number of lines.
    case Problem::Kind::LineTooLong:
      return Message{"Can't open '" + p.path + "': it has a line longer than " + std::to_string(p.count) +
                         " MiB, more than a log line may hold.",
                     "error"};
    case Problem::Kind::NotFound:
      // A count of 1 gives "1 change", 2 gives "2 changes".
      return Message{std::to_string(p.count) + (p.count == 1 ? " change" : " changes") +
                         " could not be made: another program changed or removed the entries in '" + p.path +
                         "'.",
                     "Warning", MessageKind::Warning};
  }
  return std::nullopt;
}

}  // namespace

// False for a Result without problems.
bool Result::Has(Problem::Kind kind) const {
  return std::any_of(problems.begin(), problems.end(), [kind](const Problem& p) { return p.kind == kind; });
}

// Appends copies after the problems already held, so the texts come out in the order things
// happened. Pass another Result, not this one: a vector cannot insert a range of its own elements.
Result& Result::Then(const Result& more) {
  problems.insert(problems.end(), more.problems.begin(), more.problems.end());
  return *this;
}

namespace {

Result Of(Problem p) {
  Result r;
  r.problems.push_back(std::move(p));
  return r;
}

}  // namespace

// The box shows the path alone; the error is kept for CliText, which adds its wording.
Result Result::CantOpen(std::string path, int error) {
  Problem p;
  p.kind = Problem::Kind::CantOpen;
  p.path = std::move(path);
  p.error = error;
  return Of(std::move(p));
}

// Unlike CantOpen, the box prints this error as a number, and CliText adds the wording after it.
Result Result::CantCreate(std::string path, int error) {
  Problem p;
  p.kind = Problem::Kind::CantCreate;
  p.path = std::move(path);
  p.error = error;
  return Of(std::move(p));
}

Result Result::FileSaveError() {
  Problem p;
  p.kind = Problem::Kind::FileSaveError;
  return Of(std::move(p));
}

// RefusalText reads dateText for BadDate only; with other reasons it has no effect on the message.
Result Result::LineRefused(Refusal why, std::string dateText) {
  Problem p;
  p.kind = Problem::Kind::LineRefused;
  p.refusal = why;
  p.dateText = std::move(dateText);
  return Of(std::move(p));
}

namespace {

// For the kinds without an error code; count and total stay 0 where the message does not use them.
Result PathProblem(Problem::Kind kind, std::string path, int count = 0, int total = 0) {
  Problem p;
  p.kind = kind;
  p.path = std::move(path);
  p.count = count;
  p.total = total;
  return Of(std::move(p));
}

}  // namespace

Result Result::Missing(std::string path) { return PathProblem(Problem::Kind::Missing, std::move(path)); }
Result Result::NotRegular(std::string path) {
  return PathProblem(Problem::Kind::NotRegular, std::move(path));
}
Result Result::NotALog(std::string path, int count, int total, std::vector<QuotedLine> lines) {
  Result r = PathProblem(Problem::Kind::NotALog, std::move(path), count, total);
  // PathProblem put exactly one problem in r, so back() is the one just made.
  r.problems.back().lines = std::move(lines);
  return r;
}
Result Result::LossyLines(std::string path, int count, int total, std::vector<QuotedLine> lines) {
  Result r = PathProblem(Problem::Kind::LossyLines, std::move(path), count, total);
  r.problems.back().lines = std::move(lines);
  return r;
}
Result Result::Busy(std::string path) { return PathProblem(Problem::Kind::Busy, std::move(path)); }
Result Result::NotWritable(std::string path) {
  return PathProblem(Problem::Kind::NotWritable, std::move(path));
}
// count is the number of changes that could not be made.
Result Result::NotFound(std::string path, int count) {
  return PathProblem(Problem::Kind::NotFound, std::move(path), count);
}

Result Result::NoBackup(std::string backupPath, int error) {
  Problem p;
  p.kind = Problem::Kind::NoBackup;
  p.path = std::move(backupPath);
  p.error = error;
  return Of(std::move(p));
}

// The limit travels in count, which BoxOf prints as MiB.
Result Result::LineTooLong(std::string path, int limitMiB) {
  return PathProblem(Problem::Kind::LineTooLong, std::move(path), limitMiB);
}

Result Result::Cancelled(std::string path) { return PathProblem(Problem::Kind::Cancelled, std::move(path)); }

// The boxes keep the order of the problems; kinds without a box add nothing, so the list can be
// empty even when r holds problems.
std::vector<Message> Messages(const Result& r) {
  std::vector<Message> boxes;
  for (const Problem& p : r.problems)
    if (p.kind != Problem::Kind::NoBackup)
      if (std::optional<Message> box = BoxOf(p)) boxes.push_back(std::move(*box));
  return boxes;
}

// Several failed backups are joined by a space into one line; the text is empty when there are
// none.
std::string StatusText(const Result& r) {
  std::string text;
  for (const Problem& p : r.problems)
    if (p.kind == Problem::Kind::NoBackup) text += (text.empty() ? "" : " ") + NoBackupText(p);
  return text;
}

// Each problem with a text ends in a newline, so the result can be printed as it is. CantOpen for
// log.txt gives "error: Can't open 'log.txt'", then a colon and the error's wording.
std::string CliText(const Result& r) {
  std::string text;
  for (const Problem& p : r.problems) {
    if (const std::optional<Message> box = BoxOf(p)) {
      text += box->caption + ": " + box->text;
      // An error of 0 has no wording to add. NoBackup also carries an error, but its text already
      // spells it out, so it is not repeated here.
      if (p.error != 0 && (p.kind == Problem::Kind::CantOpen || p.kind == Problem::Kind::CantCreate))
        text += ": " + ErrorText(p.error);
      text += "\n";
    } else if (p.kind == Problem::Kind::LineRefused) {
      text += "brivo-cli: line refused: " + RefusalText(p) + "\n";
    }
  }
  return text;
}

}  // namespace brivo
