// SPDX-License-Identifier: MIT
// What a core step that can fail reports: success, or the program's own messages with
// their values. The window shows them as message boxes and brivo-cli prints them on
// stderr; the core itself shows nothing.
#pragma once

#include <string>
#include <vector>

namespace brivo {

inline constexpr const char* kFileSaveError = "File Save Error.";

// How a message is put to the user; the window chooses the buttons and the icon for each.
enum class MessageKind {
  Error,    // told, no icon
  Warning,  // told with a warning
  Offer,    // a warning that offers to go on: OK (the default) or Cancel
};

// One message of the program: its text and caption (UTF-8) and how it is put.
struct Message {
  std::string text;
  std::string caption;
  MessageKind kind = MessageKind::Error;
};

// Why the import refused a line.
enum class Refusal {
  Empty,         // no token at all
  BadDate,       // the first token is not a valid date, or too long to be one
  TooFewFields,  // the subject or the number is missing
  NextView,      // the Next view holds no entries to add to
};

// A line of a file as a message quotes it: its number (1-based) and its text, cut short
// and cleaned to show (valid UTF-8, no control characters).
struct QuotedLine {
  int line = 0;
  std::string text;
  bool operator==(const QuotedLine&) const = default;
};

// One of the program's messages and its values.
struct Problem {
  enum class Kind {
    CantOpen,       // "Can't open '<path>'", caption "error"
    CantCreate,     // "Can't create <path> .(<error>)", caption "error"
    FileSaveError,  // "File Save Error.", caption "Warning", warning icon
    LineRefused,    // an import line, and why
    Missing,        // "Can't open '<path>': there is no such file."
    NotRegular,     // a pipe, device, socket or folder where a log should be
    NotALog,        // most lines have no date: opened, never written (count of total lines)
    LossyLines,     // count of total lines read with a fallback date or a cut number
    Busy,           // another writer held the log's lock past the wait
    NotWritable,    // the log was not read (or is no log), so a change is not saved over it
    NotFound,       // count changes found no entry of theirs in the file changed on disk
    NoBackup,       // the change was saved, but <path> (the backup) could not be kept: error
    LineTooLong,    // a line of <path> is longer than a log line may be (count: the limit in MiB)
    Cancelled,      // the user stopped the read of <path>: nothing changed, nothing to tell
  };
  Kind kind = Kind::CantOpen;
  std::string path;  // CantOpen, CantCreate
  int error = 0;     // CantCreate, NoBackup, CantOpen (0: not known): the system's error number
  Refusal refusal = Refusal::Empty;  // LineRefused
  std::string dateText;              // LineRefused for BadDate: the date as given
  int count = 0;                     // NotALog, LossyLines, NotFound
  int total = 0;                     // NotALog, LossyLines: the file's lines
  std::vector<QuotedLine> lines;     // NotALog, LossyLines: the first few such lines
};

struct Result {
  std::vector<Problem> problems;  // in the order they are told; none means success

  bool ok() const { return problems.empty(); }
  explicit operator bool() const { return ok(); }
  bool Has(Problem::Kind kind) const;
  // Appends what more reports after what is already there.
  Result& Then(const Result& more);

  static Result CantOpen(std::string path, int error = 0);
  static Result CantCreate(std::string path, int error);
  static Result FileSaveError();
  static Result LineRefused(Refusal why, std::string dateText = {});
  static Result Missing(std::string path);
  static Result NotRegular(std::string path);
  static Result NotALog(std::string path, int count, int total, std::vector<QuotedLine> lines = {});
  static Result LossyLines(std::string path, int count, int total, std::vector<QuotedLine> lines = {});
  static Result Busy(std::string path);
  static Result NotWritable(std::string path);
  static Result NotFound(std::string path, int count);
  static Result NoBackup(std::string backupPath, int error);
  static Result LineTooLong(std::string path, int limitMiB);
  static Result Cancelled(std::string path);
};

// The messages the window shows for r, in order, each with the program's text, caption and
// kind. None for success or a refused line: a paste that does not fit says nothing; none
// for a notice the bar shows (StatusText).
std::vector<Message> Messages(const Result& r);

// What the window's bar says of r, for what needs no answer (a backup not kept); empty
// when nothing.
std::string StatusText(const Result& r);

// The meaning of a system error number, as the system words it.
std::string ErrorText(int error);

// Why an import refused its line (a LineRefused problem), as a clause: "the line is empty".
std::string RefusalText(const Problem& p);

// What brivo-cli prints on stderr for r: each message box as "<caption>: <text>" (with the
// meaning of its system error after it, where it has one), a refused line as "brivo-cli:
// line refused: <why>", each on a line of its own; empty for success.
std::string CliText(const Result& r);

}  // namespace brivo
