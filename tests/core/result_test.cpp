// SPDX-License-Identifier: MIT
#include "core/base/result.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/asked.h"

namespace brivo {
namespace {

// A result, the boxes the window shows for it and what brivo-cli prints.
struct ToldCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  Result result;
  // Empty for a success, but also for a problem that is told without a box, such as NoBackup.
  std::vector<Message> boxes;
  // The whole output, one newline-ended line per message; empty only when the result is ok.
  std::string cli;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ToldCase; without it a failure would print the struct's raw bytes.
void PrintTo(const ToldCase& c, std::ostream* os) { *os << c.name; }

// The leading :: is needed: within brivo, a plain testing:: means brivo::testing, the home of
// ExpectTold.
class ResultTest : public ::testing::TestWithParam<ToldCase> {};

TEST_P(ResultTest, TellsTheProgramsOwnMessages) {
  const ToldCase& c = GetParam();
  testing::ExpectTold(Messages(c.result), c.boxes);
  EXPECT_EQ(CliText(c.result), c.cli);
  // Ties ok() to the command line's text and not to the boxes: NoBackup shows no box, yet prints a
  // warning and is not ok.
  EXPECT_EQ(c.result.ok(), c.cli.empty());
}

// The kind is written out here because the boxes with two values, all errors, leave it at its
// default.
const Message kSaveError{"File Save Error.", "Warning", MessageKind::Warning};

// The numbers are Linux errno values, and the expected texts hold the system's wording for them:
// 28 gives "No space left on device" in the command line's text only, while the box stops at
// "(28)". Then() keeps both problems in order, so 13 followed by a save error gives two boxes and
// two lines.
INSTANTIATE_TEST_SUITE_P(
    Problems, ResultTest,
    ::testing::Values(
        ToldCase{"Success", Result{}, {}, ""},
        ToldCase{"CantOpen",
                 Result::CantOpen("/logs/a b.txt"),
                 {{"Can't open '/logs/a b.txt'", "error"}},
                 "error: Can't open '/logs/a b.txt'\n"},
        ToldCase{"CantCreate",
                 Result::CantCreate("/logs/log.txt", 28),
                 {{"Can't create /logs/log.txt .(28)", "error"}},
                 "error: Can't create /logs/log.txt .(28): No space left on device\n"},
        ToldCase{"FileSaveError", Result::FileSaveError(), {kSaveError}, "Warning: File Save Error.\n"},
        ToldCase{"CantCreateThenSaveError",
                 Result::CantCreate("x.txt", 13).Then(Result::FileSaveError()),
                 {{"Can't create x.txt .(13)", "error"}, kSaveError},
                 "error: Can't create x.txt .(13): Permission denied\nWarning: File Save Error.\n"},
        // The box keeps the program's text; brivo-cli says why after it.
        ToldCase{"CantOpenWithItsError",
                 Result::CantOpen("/logs/a.txt", 5),
                 {{"Can't open '/logs/a.txt'", "error"}},
                 "error: Can't open '/logs/a.txt': Input/output error\n"},
        ToldCase{
            "NoBackupInTheBarOnly",
            Result::NoBackup("/logs/a.txt.bak", 21),
            {},
            "Warning: The change was saved, but the old version could not be kept in '/logs/a.txt.bak': Is a "
            "directory (21).\n"},
        // A refused line shows no box: a paste that does not fit says nothing.
        ToldCase{"EmptyLine",
                 Result::LineRefused(Refusal::Empty),
                 {},
                 "brivo-cli: line refused: the line is empty\n"},
        ToldCase{"BadDate",
                 Result::LineRefused(Refusal::BadDate, "2024-02-30"),
                 {},
                 "brivo-cli: line refused: '2024-02-30' is not a valid date\n"},
        ToldCase{"TooFewFields",
                 Result::LineRefused(Refusal::TooFewFields),
                 {},
                 "brivo-cli: line refused: a line needs a date, a subject and a number, separated by TABs\n"},
        ToldCase{"NextView",
                 Result::LineRefused(Refusal::NextView),
                 {},
                 "brivo-cli: line refused: the line was refused\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brivo
