/*
 * Builds outcomes as lists of problems and puts them into words for the window and for the command
 * line. The named makers each fill in one Problem and have Of wrap it, and Then joins the lists of
 * several steps into one. MessageBoxes and CliText walk a list in its order, and both ask BoxOf
 * what a problem says. A refused line has no box, so it is missing from the window's list, while
 * CliText words it through RefusalText.
 */
#include "core/result.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace brivo {

namespace {

std::string RefusalText(const Problem& p) {
  switch (p.refusal) {
    case Refusal::Empty: return "the line is empty";
    case Refusal::BadDate: return "'" + p.dateText + "' is not a valid date";
    case Refusal::TooFewFields: return "a line needs a date, a subject and a number, separated by TABs";
    // Has no wording here and gets the general sentence after the switch.
    case Refusal::NextView: break;
  }
  return "the line was refused";
}

// The message box the window shows for p; none for a refused line.
std::optional<MessageRequest> BoxOf(const Problem& p) {
  switch (p.kind) {
    case Problem::Kind::CantOpen: return MessageRequest{"Can't open '" + p.path + "'", "error"};
    case Problem::Kind::CantCreate:
      // With path "a.txt" and error 13 the text is "Can't create a.txt .(13)".
      return MessageRequest{"Can't create " + p.path + " .(" + std::to_string(p.error) + ")", "error"};
    case Problem::Kind::FileSaveError:
      return MessageRequest{kFileSaveError, "Warning", MsgButtons::Ok, MsgIcon::Warning};
    case Problem::Kind::LineRefused: break;
  }
  return std::nullopt;
}

}  // namespace

bool Result::Has(Problem::Kind kind) const {
  return std::any_of(problems.begin(), problems.end(), [kind](const Problem& p) { return p.kind == kind; });
}

// Appends, so the problems already held stay first and the texts later come out in the order the
// steps were joined. An empty more changes nothing.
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

Result Result::CantOpen(std::string path) {
  Problem p;
  p.kind = Problem::Kind::CantOpen;
  p.path = std::move(path);
  return Of(std::move(p));
}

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

Result Result::LineRefused(Refusal why, std::string dateText) {
  Problem p;
  p.kind = Problem::Kind::LineRefused;
  p.refusal = why;
  p.dateText = std::move(dateText);
  return Of(std::move(p));
}

std::vector<MessageRequest> MessageBoxes(const Result& r) {
  std::vector<MessageRequest> boxes;
  for (const Problem& p : r.problems)
    if (std::optional<MessageRequest> box = BoxOf(p)) boxes.push_back(std::move(*box));
  return boxes;
}

std::string CliText(const Result& r) {
  std::string text;
  for (const Problem& p : r.problems) {
    if (const std::optional<MessageRequest> box = BoxOf(p))
      text += box->caption + ": " + box->text + "\n";
    else
      text += "brivo-cli: line refused: " + RefusalText(p) + "\n";
  }
  return text;
}

}  // namespace brivo
