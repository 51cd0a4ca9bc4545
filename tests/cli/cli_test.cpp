// SPDX-License-Identifier: MIT
// Runs the real brivo-cli on the fixture logs with a fixed clock and checks what it prints,
// its exit status and what it leaves on disk.

#include <fcntl.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kData = BRIVO_CLI_DATA;
const std::string kNow = "--now=2024-06-19T12:00";  // a Wednesday

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// A fresh home and settings folder per test, so that neither the user's settings nor their
// documents are ever read, and nothing the program writes outlives the test.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("brivo-cli-test-" + std::to_string(rd()) + std::to_string(getpid()));
    fs::create_directories(dir_ / "config");
    fs::create_directories(dir_ / "work");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Work() const { return dir_ / "work"; }
  fs::path Config() const { return dir_ / "config"; }
  fs::path State() const { return dir_ / "state"; }
  // The lock file of the log at target (links resolved), as brivo-cli names it: a part of its
  // name and a 64-bit FNV-1a hash of the path.
  fs::path LockOf(const fs::path& target) const {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : target.string()) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return dir_ / "run" / "brivo" / (target.filename().string() + "-" + hex + ".lock");
  }
  // The backups brivo-cli kept, oldest first.
  std::vector<fs::path> Backups() const {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(State() / "brivo" / "backups", ec), end; !ec && it != end;
         it.increment(ec))
      if (it->is_regular_file()) out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
  }

  struct RunWith {
    int columns = 200;                                          // of the pseudo-terminal
    std::optional<std::string> input = std::nullopt;            // stdin, else none
    std::vector<std::pair<std::string, std::string>> env = {};  // set for the run
  };

  // Runs brivo-cli with args; stdout goes to a pseudo-terminal when onTerminal.
  Result Run(const std::vector<std::string>& args, bool onTerminal = false) {
    return Run(args, onTerminal, {});
  }
  Result Run(const std::vector<std::string>& args, bool onTerminal, const RunWith& with) {
    const fs::path outPath = dir_ / "stdout", errPath = dir_ / "stderr", inPath = dir_ / "stdin";
    if (with.input) WriteFile(inPath, *with.input);
    int master = -1, slave = -1;
    if (onTerminal) {
      winsize ws{};
      ws.ws_col = static_cast<unsigned short>(with.columns);
      ws.ws_row = 50;
      if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) ADD_FAILURE() << "openpty failed";
    }
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = onTerminal ? slave : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      dup2(err, 2);
      if (with.input) {
        const int in = open(inPath.c_str(), O_RDONLY);
        dup2(in, 0);
      }
      unsetenv("BRIVO_FILE");
      unsetenv("COLUMNS");
      for (const auto& [name, value] : with.env) setenv(name.c_str(), value.c_str(), 1);
      setenv("HOME", dir_.c_str(), 1);
      setenv("XDG_CONFIG_HOME", Config().c_str(), 1);
      setenv("XDG_STATE_HOME", State().c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
      unsetenv("NO_COLOR");
      setenv("TERM", "xterm-256color", 1);
      alarm(30);  // a run that hangs ends, and fails its test, instead of the whole suite
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(BRIVO_CLI));
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(BRIVO_CLI, argv.data());
      _exit(127);
    }
    Result r;
    if (onTerminal) {
      close(slave);
      char buf[4096];
      for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;)
        r.out.append(buf, static_cast<std::size_t>(n));
      close(master);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!onTerminal) r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
  }

  // A copy of a fixture in the test's folder.
  fs::path Copy(const std::string& fixture) {
    const fs::path p = Work() / fixture;
    fs::copy_file(kData / fixture, p);
    return p;
  }

 private:
  fs::path dir_;
};

// ---------------------------------------------------------------------------------------
// What each command prints as tsv, on log.txt seen on 2024-06-19 at 12:00.

struct TsvCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;
};

void PrintTo(const TsvCase& c, std::ostream* os) { *os << c.name; }

class TsvOutput : public CliTest, public ::testing::WithParamInterface<TsvCase> {};

TEST_P(TsvOutput, PrintsTheRowsTheWindowShows) {
  std::vector<std::string> args = {"--file", (kData / "log.txt").string(), kNow, "--format", "tsv"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const Result r = Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(r.err, "");
}

const std::string kList =
    "Date\tIval\tSubj:6\tNum\n"
    "[212]2023\t-\tDentist\t80\n"
    "[30]05/20Mon\t182\tDentist\t120\n"
    "[14]06/05Wed\t-\tSwim\t0\n"
    "[9]06/10Mon\t-\tGroceries\t42\n"
    "[7]06/12Wed\t7\tRun\t3\n"
    "[30m]11:30\t7\tRun\t5\n"
    "\t\t-Next-\t\n";

const std::string kSportView =
    "Date\t7\t[sport]:3\t8\n"
    "[14]06/05Wed\t-\tSwim\t0\n"
    "[7]06/12Wed\t7\tRun\t3\n"
    "[30m]11:30\t7\tRun\t5\n"
    "[-7]06/26Wed\t7\t-Next-\t4\n";

const std::string kEmptyFilter =
    "Date\tIval\t[-Filter-]:0\t0\n"
    "\t-\t-Next-\t0\n";

INSTANTIATE_TEST_SUITE_P(
    Commands, TsvOutput,
    ::testing::Values(
        // Sorted by date with the tag intervals read from the file, then the end row.
        TsvCase{"List", {"list"}, kList},
        // No criterion at all is no filter: the whole list.
        TsvCase{"FilterWithoutCriteria", {"filter"}, kList},
        // Global options may follow the command.
        TsvCase{"ListWithoutDayCountOrWeekdays",
                {"list", "--set", "DayCount=0", "--set=WDay="},
                "Date\tIval\tSubj:6\tNum\n2023\t-\tDentist\t80\n05/20\t182\tDentist\t120\n06/05\t-\tSwim\t0\n"
                "06/10\t-\tGroceries\t42\n06/12\t7\tRun\t3\n[30m]11:30\t7\tRun\t5\n\t\t-Next-\t\n"},
        // spa was used once and sorts above today; Health every 182 days.
        TsvCase{"Next",
                {"next"},
                "Date\tIval\tTag:3\tTotal\n"
                "[14]06/05Wed\t-\tspa:1\t0\n"
                "[0]06/19Wed\t-\t-Today-\t0\n"
                "[-7]06/26Wed\t7\tsport:3\t8\n"
                "[-152]11/18Mon\t182\tHealth:2\t200\n"},
        TsvCase{"NextOfTagsWithPrefix",
                {"--set", "NextHeader=sp", "next"},
                "Date\tIval\tTag:2\tTotal\n"
                "[14]06/05Wed\t-\tspa:1\t0\n"
                "[0]06/19Wed\t-\t-Today-\t0\n"
                "[-7]06/26Wed\t7\tsport:3\t8\n"},
        // spa, used once, predicts nothing and is never due: nothing is due today, and a
        // day with nothing due prints nothing at all, for cron.
        TsvCase{"NothingDueToday", {"due"}, ""},
        TsvCase{"DueWithinAWeek",
                {"due", "--within", "7"},
                "Date\tIval\tTag:1\tTotal\n[-7]06/26Wed\t7\tsport:3\t8\n"},
        TsvCase{"DueWithinOneDayTooFew", {"due", "--within=6"}, ""},
        TsvCase{"NothingDueBeforeTheTagUsedOnce", {"due", "--within", "-15"}, ""},
        // A later --now counts: sport was due five days ago.
        TsvCase{"Overdue",
                {"--now=2024-07-01T08:00", "due"},
                "Date\tIval\tTag:1\tTotal\n[5]06/26Wed\t7\tsport:3\t8\n"},
        // Swim's number 0 is left out of the count: 8 / 2.
        TsvCase{"Tag",
                {"tag", "sport"},
                "Date\t7\t[sport]:3\t8\n"
                "[14]06/05Wed\t-\tSwim\t0\n"
                "[7]06/12Wed\t7\tRun\t3\n"
                "[30m]11:30\t7\tRun\t5\n"
                "[-7]06/26Wed\t7\t-Next-\t4\n"},
        // A global option between a command and its word; a word naming another command.
        TsvCase{"SetBetweenTagAndName",
                {"tag", "--set", "NumCount=0", "sport"},
                "Date\t7\t[sport]:3\t8\n"
                "[14]06/05Wed\t-\tSwim\t0\n"
                "[7]06/12Wed\t7\tRun\t3\n"
                "[30m]11:30\t7\tRun\t5\n"
                "[-7]06/26Wed\t7\t-Next-\t2\n"},
        TsvCase{"TagCountingZeroNumbers",
                {"--set", "NumCount=0", "tag", "sport"},
                "Date\t7\t[sport]:3\t8\n"
                "[14]06/05Wed\t-\tSwim\t0\n"
                "[7]06/12Wed\t7\tRun\t3\n"
                "[30m]11:30\t7\tRun\t5\n"
                "[-7]06/26Wed\t7\t-Next-\t2\n"},
        TsvCase{"FilterSubjectIgnoresCase",
                {"filter", "--subject", "RUN"},
                "Date\t7\t[-Filter-]:2\t8\n"
                "[7]06/12Wed\t-\tRun\t3\n"
                "[30m]11:30\t7\tRun\t5\n"
                "[-7]06/26Wed\t7\t-Next-\t4\n"},
        // A filter that matches nothing shows its empty view, not every entry.
        TsvCase{"FilterMatchCase", {"filter", "--subject", "RUN", "--match-case"}, kEmptyFilter},
        TsvCase{"FilterUntagged",
                {"filter", "--untagged"},
                "Date\tIval\t[-Filter-]:1\t42\n[9]06/10Mon\t-\tGroceries\t42\n\t-\t-Next-\t42\n"},
        TsvCase{"FilterNotTag",
                {"filter", "--tag", "sport", "--not"},
                "Date\t101\t[sport]:3\t242\n"
                "[212]2023\t-\tDentist\t80\n"
                "[30]05/20Mon\t182\tDentist\t120\n"
                "[9]06/10Mon\t21\tGroceries\t42\n"
                "[-92]09/19Thu\t101\t-Next-\t80\n"},
        TsvCase{"FilterTagNamesItsView",
                {"filter", "--tag", "Health"},
                "Date\t182\t[Health]:2\t200\n"
                "[212]2023\t-\tDentist\t80\n"
                "[30]05/20Mon\t182\tDentist\t120\n"
                "[-152]11/18Mon\t182\t-Next-\t100\n"},
        // A tag name in another letter case tests the subject instead, as the dialog does.
        // A tag is the same tag whatever its letter case, in every command that names one.
        TsvCase{"FilterTagInOtherCase", {"filter", "--tag", "SPORT"}, kSportView},
        TsvCase{"TagInOtherCase", {"tag", "Sport"}, kSportView},
        TsvCase{"StatsOfTagInOtherCase",
                {"stats", "SPORT"},
                "Tag\tCount\tFirst\tLast\tMean\tMedian\tQ1\tQ3\tNext\tDueFrom\tDueTo\tTotal\tNumMean\n"
                "sport\t3\t2024-06-05\t2024-06-19\t7.0\t7.0\t-\t-\t2024-06-26\t-\t-\t8\t4.0\n"},
        // Both date bounds exclude their own day.
        TsvCase{"FilterDatesExclusive",
                {"filter", "--after", "2024-06-05", "--before", "2024-06-19"},
                "Date\t2\t[-Filter-]:2\t45\n"
                "[9]06/10Mon\t-\tGroceries\t42\n"
                "[7]06/12Wed\t2\tRun\t3\n"
                "[5]06/14Fri\t2\t-Next-\t22\n"},
        TsvCase{"FilterSameDayBoundsMatchNothing",
                {"filter", "--after", "2024-06-12", "--before", "2024-06-12"},
                kEmptyFilter},
        // Bounds given the wrong way round are swapped: 3 to 50.
        TsvCase{"FilterNumberBoundsSwapped",
                {"filter", "--min", "50", "--max", "3"},
                "Date\t4\t[-Filter-]:3\t50\n"
                "[9]06/10Mon\t-\tGroceries\t42\n"
                "[7]06/12Wed\t2\tRun\t3\n"
                "[30m]11:30\t7\tRun\t5\n"
                "[-4]06/23Sun\t4\t-Next-\t16\n"},
        // Tags by name; spa's one number is 0, which NumCount leaves out of the mean.
        TsvCase{"Stats",
                {"stats"},
                "Tag\tCount\tFirst\tLast\tMean\tMedian\tQ1\tQ3\tNext\tDueFrom\tDueTo\tTotal\tNumMean\n"
                "Health\t2\t2023-11-20\t2024-05-20\t182.0\t182.0\t-\t-\t2024-11-18\t-\t-\t200\t100.0\n"
                "spa\t1\t2024-06-05\t2024-06-05\t-\t-\t-\t-\t-\t-\t-\t0\t-\n"
                "sport\t3\t2024-06-05\t2024-06-19\t7.0\t7.0\t-\t-\t2024-06-26\t-\t-\t8\t4.0\n"},
        TsvCase{"StatsOfOneTag",
                {"stats", "sport"},
                "Tag\tCount\tFirst\tLast\tMean\tMedian\tQ1\tQ3\tNext\tDueFrom\tDueTo\tTotal\tNumMean\n"
                "sport\t3\t2024-06-05\t2024-06-19\t7.0\t7.0\t-\t-\t2024-06-26\t-\t-\t8\t4.0\n"},
        TsvCase{"ChartData", {"chart", "sport"}, "Date\tInterval\n2024-06-12\t7\n2024-06-19\t7\n"},
        TsvCase{"FilterNonzeroNegatesNothingElse",
                {"filter", "--nonzero", "--not", "--after", "2024-06-01"},
                "Date\t4\t[-Filter-]:3\t50\n"
                "[9]06/10Mon\t-\tGroceries\t42\n"
                "[7]06/12Wed\t2\tRun\t3\n"
                "[30m]11:30\t7\tRun\t5\n"
                "[-4]06/23Sun\t4\t-Next-\t16\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Exit status and messages.

struct StatusCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string errHas;  // part of what stderr says
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class ExitStatus : public CliTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExitStatus, TellsWhatWentWrong) {
  std::vector<std::string> args = {"--file", (kData / "log.txt").string(), kNow};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const Result r = Run(args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_NE(r.err.find(GetParam().errHas), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  // A usage error shows the usage, but a wrong --set says only what is wrong with it.
  // (A --set without NAME=VALUE is a malformed line, shown with the usage.)
  const bool set = !GetParam().args.empty() && GetParam().args[0] == "--set" &&
                   GetParam().errHas.find("NAME=VALUE") == std::string::npos;
  if (GetParam().status == 2 && !set) {
    EXPECT_NE(r.err.find("usage: brivo-cli"), std::string::npos);
  }
  if (set) {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ExitStatus,
    ::testing::Values(
        StatusCase{"NoCommand", {}, 2, "no command"},
        StatusCase{"UnknownCommand", {"show"}, 2, "unknown command 'show'"},
        StatusCase{"UnknownOption", {"list", "--all"}, 2, "unknown option '--all'"},
        StatusCase{"OptionOfAnotherCommand", {"list", "--within", "3"}, 2, "unknown option"},
        StatusCase{"MissingValue", {"due", "--within"}, 2, "needs a value"},
        StatusCase{"BadNumber", {"due", "--within", "3x"}, 2, "whole number"},
        StatusCase{"BadDate", {"filter", "--after", "2024-02-30"}, 2, "YYYY-MM-DD"},
        StatusCase{"BadNow", {"--now", "2024-06-19 12:00", "list"}, 2, "--now"},
        StatusCase{"BadFormat",
                   {"--format", "xml", "list"},
                   2,
                   "--format takes table, tsv, json, jsonl or csv, not 'xml'"},
        StatusCase{"BadColour", {"--colour=grey", "list"}, 2, "--color takes auto, always or never"},
        StatusCase{"EmptyFile", {"--file=", "list"}, 2, "--file needs a path"},
        StatusCase{"SetWithoutName", {"--set", "=1", "list"}, 2, "--set takes NAME=VALUE"},
        StatusCase{"SubjectAndUntagged", {"filter", "--subject", "a", "--untagged"}, 2, "only one"},
        StatusCase{"AddWithoutLine", {"add"}, 2, "add needs a SUBJECT"},
        StatusCase{"TagNamingACommand", {"tag", "next"}, 1, "no tag is named 'next'"},
        StatusCase{"SecondCommand", {"list", "next"}, 2, "unexpected argument 'next'"},
        StatusCase{"TwoTests", {"filter", "--untagged", "--tag", "x"}, 2, "only one"},
        StatusCase{"TagWithoutName", {"tag"}, 2, "NAME"},
        StatusCase{"ExtraArgument", {"list", "now"}, 2, "unexpected argument 'now'"},
        StatusCase{"UnknownSetting", {"--set", "Bogus=1", "list"}, 2, "'Bogus'"},
        StatusCase{"SettingNotANumber", {"--set", "DayCount=yes", "list"}, 2, "number"},
        StatusCase{"FontTooLarge",
                   {"--set", "lfHeight=101", "list"},
                   2,
                   "--set lfHeight takes a number from 5 to 100, not '101'"},
        StatusCase{"NoLimitIsTheLowest",
                   {"--set", "ActionTag=-2", "list"},
                   2,
                   "--set ActionTag takes a number from -1 to 99"},
        StatusCase{"NegativeWidth", {"--set", "WidthNum=-1", "list"}, 2, "from 0 to 2147483647"},
        StatusCase{"FlagOfTwo", {"--set", "EditNext=2", "list"}, 2, "EditNext takes 0 or 1"},
        StatusCase{"ColourAboveWhite",
                   {"--set", "CrEndTx=0x1000000", "list"},
                   2,
                   "--set CrEndTx takes a colour from 0x000000 to 0xFFFFFF, not '0x1000000'"},
        StatusCase{"ChartWithoutTag", {"chart"}, 2, "TAG"},
        StatusCase{"StatsOfTwoTags", {"stats", "sport", "spa"}, 2, "unexpected argument 'spa'"},
        StatusCase{"StatsOfUnknownTag", {"stats", "Golf"}, 1, "no tag is named 'Golf'"},
        StatusCase{"ChartOfUnknownTag", {"chart", "golf"}, 1, "no tag is named 'golf'"},
        StatusCase{"UnknownTag", {"tag", "Golf"}, 1, "no tag is named 'Golf'"},
        StatusCase{"UnknownFilterTag", {"filter", "--tag", "golf"}, 1, "'golf'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ends of each range are taken, "no limit" also as the key holds it.
TEST_F(CliTest, SetTakesTheEndsOfEachRange) {
  for (const char* set :
       {"lfHeight=5", "lfHeight=100", "ActionTag=-1", "ActionTag=0xFFFFFFFF", "ActionTag=99", "WidthDate=0",
        "WidthDate=2147483647", "CrEndBk=0xFFFFFF", "CrEndBk=0", "Action=0"}) {
    const Result r = Run({"--file", (kData / "log.txt").string(), kNow, "--set", set, "list"});
    EXPECT_EQ(r.status, 0) << set << ": " << r.err;
  }
}

// Lines out of date order: Ival is measured in date order, as the window shows it.
TEST_F(CliTest, IvalFollowsTheDateOrderOfTheLines) {
  const fs::path log = Work() / "unordered.txt";
  WriteFile(log, "2024-01-01\tA\t0\tx\r\n2024-03-01\tC\t0\tx\r\n2024-02-01\tB\t0\tx\r\n");
  const Result r = Run({"--file", log.string(), kNow, "--format", "tsv", "list"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string ivals;
  std::istringstream lines(r.out);
  std::getline(lines, ivals);  // the header
  ivals.clear();
  for (std::string line; std::getline(lines, line);) {
    const std::size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    ivals += line.substr(b + 1, c - b - 1) + ":" + line.substr(a + 1, b - a - 1) + " ";
  }
  EXPECT_EQ(ivals, "A:- B:31 C:29 -Next-: ");
}

// An empty log still has its end row; without tags there is no Next view, and nothing due.
TEST_F(CliTest, EmptyLogAndLogWithoutTags) {
  const fs::path empty = Work() / "empty.txt";
  WriteFile(empty, "");
  const Result list = Run({"--file", empty.string(), kNow, "--format", "tsv", "list"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "Date\tIval\tSubj:0\tNum\n\t\t-Next-\t\n");

  const std::string untagged = (kData / "wide.txt").string();
  const Result next = Run({"--file", untagged, kNow, "--format", "tsv", "next"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out, "Date\tIval\tTag:0\tTotal\n");
  const Result due = Run({"--file", untagged, kNow, "--format", "tsv", "due", "--within", "1000"});
  EXPECT_EQ(due.status, 0) << due.err;
  EXPECT_EQ(due.out, "");
}

// Two entries on one day make an interval of 0 days, which predicts that day; a tag used
// once is never due, however long ago.
TEST_F(CliTest, DueNeedsAnInterval) {
  const fs::path log = Work() / "due.txt";
  WriteFile(log, "2020-01-01\tOnce\t1\tonce\r\n2024-06-10\tA\t1\ttwice\r\n2024-06-10\tB\t1\ttwice\r\n");
  const Result r = Run({"--file", log.string(), kNow, "--format", "tsv", "due"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Date\tIval\tTag:1\tTotal\n[9]06/10Mon\t0\ttwice:2\t2\n");
}

TEST_F(CliTest, UnreadableFileIsBadInputWithTheReadersMessage) {
  const fs::path missing = Work() / "missing.txt";
  const Result r = Run({"--file", missing.string(), "list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "error: Can't open '" + missing.string() + "'\n");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(CliTest, HelpAndVersionGoToStandardOutput) {
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: brivo-cli", 0), 0u);
  EXPECT_NE(help.out.find("due [--within DAYS]"), std::string::npos);
  // Each command's own help names its options; after the command, help is the command's.
  for (const auto& [command, option] : std::vector<std::pair<std::string, std::string>>{
           {"due", "--within DAYS"}, {"filter", "--match-case"}, {"tag", "NAME"}, {"add", "LINE"}}) {
    const Result h = Run({command, "--help"});
    EXPECT_EQ(h.status, 0) << command;
    EXPECT_NE(h.out.find("brivo-cli " + command), std::string::npos) << h.out;
    EXPECT_NE(h.out.find(option), std::string::npos) << h.out;
    EXPECT_EQ(h.err, "");
  }
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("brivo-cli ", 0), 0u);
}

// ---------------------------------------------------------------------------------------
// Settings: read from the program's own store, never written.

// A complete set of options (the group is read only when complete) with DayCount 0.
std::string CompleteSettings(const fs::path& openFile) {
  std::string s = "OpenFile=\"" + openFile.string() + "\"\nWDay=\"SuMoTuWeThFrSa\"\nNextHeader=\"\"\n";
  s += "lfHeight=dword:0000000c\n";
  for (const char* name : {"ClearType", "NumCount", "Action", "ActionTag", "EditMinus", "EditNext"})
    s += std::string(name) + "=dword:00000001\n";
  s += "DayCount=dword:00000000\n";
  for (const char* name :
       {"CrListBk", "CrDataBk0", "CrDataBk1", "CrDataBk2", "CrDataBk3", "CrDataBk4", "CrDataBk5", "CrDataTx0",
        "CrDataTx1", "CrDataTx2", "CrDataTx3", "CrDataTx4", "CrDataTx5", "CrTodayTx", "CrEndBk", "CrEndTx"})
    s += std::string(name) + "=dword:00ffffff\n";
  return s;
}

TEST_F(CliTest, ReadsTheStoredSettingsAndOpenFileWithoutWritingThem) {
  const fs::path log = Copy("log.txt");
  const fs::path conf = Config() / "ovanta" / "Brivo.conf";
  fs::create_directories(conf.parent_path());
  const std::string settings = CompleteSettings(log);
  WriteFile(conf, settings);
  const auto before = fs::last_write_time(conf);

  const Result r = Run({kNow, "--format", "tsv", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n05/20Mo\t182\tDentist\t120\n"), std::string::npos) << r.out;
  // --set beats the stored value for this run only.
  const Result r2 = Run({kNow, "--format", "tsv", "--set", "DayCount=1", "list"});
  EXPECT_NE(r2.out.find("\n[30]05/20Mo\t182\tDentist\t120\n"), std::string::npos) << r2.out;

  EXPECT_EQ(ReadFile(conf), settings);
  EXPECT_EQ(fs::last_write_time(conf), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(conf.parent_path()), fs::directory_iterator{}), 1);
}

TEST_F(CliTest, NoSettingsStoreMeansDefaultsAndNoneIsCreated) {
  const Result r = Run({"--file", (kData / "log.txt").string(), kNow, "--format", "tsv", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("[30]05/20Mon"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(Config()));
}

TEST_F(CliTest, WithoutFileOptionOrSettingsReadsTheDocumentsLog) {
  fs::create_directories(Work().parent_path() / "Documents");
  fs::copy_file(kData / "log.txt", Work().parent_path() / "Documents" / "Brivo.txt");
  const Result r = Run({kNow, "--format", "tsv", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kList);
}

// A pipe, a socket, a device or a folder where the settings or user-dirs.dirs are: neither
// waited on nor read (the defaults apply, and the Documents log), and left as they were.
TEST_F(CliTest, SpecialFilesAsTheSettingsOrUserDirsAreNotWaitedOn) {
  enum class Node { Fifo, Socket, CharDevice, Folder };
  struct Case {
    const char* name;
    Node node;
    bool userDirs, viaLink;
  } cases[] = {
      {"settings fifo", Node::Fifo, false, false},
      {"settings link to a fifo", Node::Fifo, false, true},
      {"settings socket", Node::Socket, false, false},
      {"settings device", Node::CharDevice, false, false},
      {"settings folder", Node::Folder, false, false},
      {"user-dirs fifo", Node::Fifo, true, false},
      {"user-dirs link to a device", Node::CharDevice, true, true},
  };
  fs::create_directories(Work().parent_path() / "Documents");
  fs::copy_file(kData / "log.txt", Work().parent_path() / "Documents" / "Brivo.txt");
  for (const Case& c : cases) {
    const fs::path path = c.userDirs ? Config() / "user-dirs.dirs" : Config() / "ovanta" / "Brivo.conf";
    fs::create_directories(path.parent_path());
    const fs::path node = c.viaLink ? Work() / "node" : path;
    int made = -1, socketFd = -1;
    switch (c.node) {
      case Node::Fifo: made = mkfifo(node.c_str(), 0600); break;
      case Node::CharDevice: made = mknod(node.c_str(), S_IFCHR | 0600, makedev(1, 5)); break;  // /dev/zero's
      case Node::Folder: made = mkdir(node.c_str(), 0700); break;
      case Node::Socket: {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", node.c_str());
        socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
        made = bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        break;
      }
    }
    if (made != 0) {
      std::printf("skipped %s: %s\n", c.name, std::strerror(errno));
      if (socketFd >= 0) close(socketFd);
      continue;
    }
    if (c.viaLink) fs::create_symlink(node, path);
    struct stat before {};
    ASSERT_EQ(lstat(node.c_str(), &before), 0);
    for (const bool file : {false, true}) {
      std::vector<std::string> args = {kNow, "--format", "tsv", "list"};
      if (file) args.insert(args.begin(), {"--file", (kData / "log.txt").string()});
      const Result r = Run(args);
      EXPECT_EQ(r.status, 0) << c.name << (file ? " --file" : "") << ": " << r.err;
      EXPECT_EQ(r.out, kList) << c.name;
    }
    struct stat after {};
    ASSERT_EQ(lstat(node.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_rdev, before.st_rdev) << c.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    if (socketFd >= 0) close(socketFd);
    fs::remove_all(path);
    fs::remove_all(node);
  }
}

// ---------------------------------------------------------------------------------------
// add

const std::string kSavedLog =
    "2023-11-20\tDentist\t80\tHealth\r\n"
    "2024-05-20T09:00\tDentist\t120\tHealth\r\n"
    "2024-06-05\tSwim\t0\tsport\tspa\r\n"
    "2024-06-12\tRun\t3\tsport\r\n";

TEST_F(CliTest, AddPutsItsLineInDateOrderAndPrintsOnlyTheNewRow) {
  const fs::path log = Copy("log.txt");
  fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Result r =
      Run({"--file", log.string(), kNow, "--format", "tsv", "add", "2024-06-18T08:00\tCoffee\t2\tsport"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The new entry's interval is computed after the save: 6 days since the run of 06-12.
  EXPECT_EQ(r.out, "Date\tIval\tSubj:7\tNum\n[1]06/18Tue\t6\tCoffee\t2\n");
  // The new line in date order; the file's last line, out of that order, stays where it was.
  EXPECT_EQ(ReadFile(log), kSavedLog + "2024-06-18T08:00\tCoffee\t2\tsport\r\n" +
                               "2024-06-19T11:30\tRun\t5\tsport\r\n" + "2024-06-10\tGroceries\t42\r\n");
  // Replaced whole, in place: no temporary file left beside it, its permissions kept; the
  // old version kept as a backup in the state folder, the lock in the runtime folder.
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(Work())) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"log.txt"}));
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(ReadFile(Backups()[0]), ReadFile(kData / "log.txt"));
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Lines brivo-cli cannot write back as they are stay in the file however many adds follow,
// and each add says so.
TEST_F(CliTest, EveryAddKeepsTheLinesItCannotWriteBack) {
  const fs::path log = Work() / "fuel.txt";
  const std::string original =
      "# fuel log\r\n2024-06-01\tFuel\t42.75\r\n2024-06-02 07:30:15\tWake\t1\r\n2024-06-02\tRun\t3\r\n";
  WriteFile(log, original);
  for (const char* line : {"2024-06-03\tA\t1", "2024-06-04\tB\t2"}) {
    const Result r = Run({"--file", log.string(), kNow, "add", line});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(" lines could not be read as written"), std::string::npos) << r.err;
  }
  EXPECT_EQ(ReadFile(log), original + "2024-06-03\tA\t1\r\n2024-06-04\tB\t2\r\n");
  ASSERT_EQ(Backups().size(), 2u);
  EXPECT_EQ(ReadFile(Backups().back()), original + "2024-06-03\tA\t1\r\n");  // the second add's
}

TEST_F(CliTest, AddCreatesAMissingFile) {
  const fs::path log = Work() / "new.txt";
  const Result r = Run({"--file", log.string(), kNow, "--format", "tsv", "add", "2024/6/19 12:10\tTea\t1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Date\tIval\tSubj:1\tNum\n[-10m]12:10\t-\tTea\t1\n");
  EXPECT_EQ(ReadFile(log), "2024-06-19T12:10\tTea\t1\r\n");
}

TEST_F(CliTest, AddTakesOnlyTheFirstLine) {
  const fs::path log = Work() / "new.txt";
  const Result r = Run({"--file", log.string(), kNow, "add", "2024-06-01\tA\t1\n2024-06-02\tB\t2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(log), "2024-06-01\tA\t1\r\n");
}

// Neither the arguments nor the import cut a long line: the tags after its subject stay.
TEST_F(CliTest, AddTakesALongLineWhole) {
  const fs::path log = Work() / "new.txt";
  const std::string line = "2024-06-01\t" + std::string(5000, 's') + "\t1\tTagA\tTagB";
  const Result r = Run({"--file", log.string(), kNow, "add", line});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(log), line + "\r\n");
}

struct RefusedCase {
  const char* name;
  std::string line;
  std::string why;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AddRefused : public CliTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AddRefused, AddsNothingAndSaysWhy) {
  const fs::path log = Copy("log.txt");
  const std::string before = ReadFile(log);
  const Result r = Run({"--file", log.string(), kNow, "add", GetParam().line});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "brivo-cli: line refused: " + GetParam().why + "\n");
  EXPECT_EQ(ReadFile(log), before);
}

INSTANTIATE_TEST_SUITE_P(
    ImportRules, AddRefused,
    ::testing::Values(RefusedCase{"Empty", "", "the line is empty"},
                      RefusedCase{"OnlyTabs", "\t\t", "the line is empty"},
                      RefusedCase{"InvalidDate", "2024-02-30\tX\t1", "'2024-02-30' is not a valid date"},
                      RefusedCase{"NotADate", "tomorrow\tX\t1", "'tomorrow' is not a valid date"},
                      // Runs of TABs are one separator, so an empty subject leaves two tokens.
                      RefusedCase{"EmptySubject", "2024-06-01\t\t5",
                                  "a line needs a date, a subject and a number, separated by TABs"},
                      RefusedCase{"NoNumber", "2024-06-01\tX",
                                  "a line needs a date, a subject and a number, separated by TABs"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliTest, AddThatCannotSaveIsBadInput) {
  const fs::path log = Work() / "no-such-folder" / "log.txt";
  const Result r = Run({"--file", log.string(), kNow, "add", "2024-06-01\tA\t1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("error: Can't create " + log.string(), 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(log.parent_path()));
}

// What brivo-cli says when a file call fails: the program's text, with the system's own
// number and its meaning after it.
TEST_F(CliTest, AFailedAddSaysTheRealCause) {
  // A lock that is a named pipe.
  const fs::path log = Work() / "log.txt";
  WriteFile(log, "2024-06-01\tA\t1\r\n");
  fs::create_directories(LockOf(log).parent_path());
  ASSERT_EQ(::mkfifo(LockOf(log).c_str(), 0600), 0);
  Result r = Run({"--file", log.string(), kNow, "add", "2024-06-02\tB\t1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("error: Can't create " + log.string() + " .(22): Invalid argument\n", 0), 0u)
      << r.err;
  EXPECT_EQ(ReadFile(log), "2024-06-01\tA\t1\r\n");

  // A link to a device: refused as no regular file, and no lock made beside the device.
  if (::geteuid() == 0) {
    const fs::path devices = Work() / "dev";
    fs::create_directories(devices);
    ASSERT_EQ(::mknod((devices / "zero").c_str(), S_IFCHR | 0666, makedev(1, 5)), 0);
    fs::create_symlink(devices / "zero", Work() / "zero.txt");
    r = Run({"--file", (Work() / "zero.txt").string(), kNow, "add", "2024-06-02\tB\t1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "error: Can't open '" + (Work() / "zero.txt").string() + "': it is not a regular file.\n");
    EXPECT_FALSE(fs::exists(LockOf(devices / "zero")));
  }

  // A log that cannot be read: the cause after the program's text.
  if (::geteuid() != 0) {
    const fs::path closed = Work() / "closed.txt";
    WriteFile(closed, "2024-06-01\tA\t1\r\n");
    fs::permissions(closed, fs::perms::none, fs::perm_options::replace);
    r = Run({"--file", closed.string(), kNow, "list"});
    EXPECT_EQ(r.err, "error: Can't open '" + closed.string() + "': Permission denied\n");
  }
}

// A log's name may take all 255 bytes a file name can: its temporary name is shortened, and
// its lock and backups, named by a part of its name and a hash of its path, are kept.
TEST_F(CliTest, AddSavesALogWithTheLongestName) {
  const fs::path log = Work() / (std::string(251, 'n') + ".txt");
  WriteFile(log, "2024-06-01\tA\t1\r\n");
  const Result r = Run({"--file", log.string(), kNow, "add", "2024-06-02\tB\t1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(log), "2024-06-01\tA\t1\r\n2024-06-02\tB\t1\r\n");
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(ReadFile(Backups()[0]), "2024-06-01\tA\t1\r\n");
}

// ---------------------------------------------------------------------------------------
// The table: aligned by display width, coloured only when asked.

// The header's Date is right-aligned over the widest date; the wide characters take two
// columns each; the escape in a subject is shown, not obeyed; nothing trails a line.
TEST_F(CliTest, TableAlignsByDisplayWidthAndHidesControlCharacters) {
  const Result r = Run({"--file", (kData / "wide.txt").string(), kNow, "--color", "never", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "       Date  Ival  Subj:3         Num\n"
            "[3]06/16Sun  -     Tab?[31mred     -3\n"
            "[2]06/17Mon  -     abc          12345\n"
            "[1]06/18Tue  -     日本の旅         7\n"
            "                   -Next-\n");
}

// A unit complete by its lead byte is one character even when ill-formed: an overlong
// combining accent takes no column, an overlong NUL is hidden; a cut one is a column a byte.
TEST_F(CliTest, TableMeasuresIllFormedUnitsByTheirBits) {
  const Result r = Run({"--file", (kData / "illformed.txt").string(), kNow, "--color", "never", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "       Date  Ival  Subj:4  Num\n"
            "[4]06/15Sat  -     \xE0\x8C\x81w\xF5\x80\x80\x80        4\n"
            "[3]06/16Sun  -     z\xED\xA0\x80\xCC\x81        3\n"
            "[2]06/17Mon  -     x?y       2\n"
            "[1]06/18Tue  -     ab\xE6\x97      1\n"
            "                   -Next-\n");
}

TEST_F(CliTest, TableIsTheDefaultFormat) {
  const Result r = Run({"--file", (kData / "log.txt").string(), kNow, "due", "--within", "7"});
  EXPECT_EQ(r.out, "        Date  Ival  Tag:1    Total\n[-7]06/26Wed  7     sport:3      8\n");
}

// Six haircuts: five intervals 26 27 28 29 33, so quartiles 27 and 29 from the last one.
TEST_F(CliTest, StatsTableGivesTheWindowOfATagWithFourIntervalsOrMore) {
  const Result r = Run({"--file", (kData / "history.txt").string(), kNow, "stats"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "Tag      Count       First        Last  Mean  Median    Q1    Q3        Next     DueFrom       DueTo  "
      "Total  NumMean\n"
      "haircut      6  2024-01-01  2024-05-23  28.6    28.0  27.0  29.0  2024-06-20  2024-06-19  2024-06-21  "
      "  "
      "132     26.4\n"
      "shop         1  2024-01-27  2024-01-27     -       -     -     -           -           -           -  "
      "   "
      "25     25.0\n");
}

// The picture: three lines of numbers, eight of bars, the dates; no line wider than the
// terminal, and the bars fill it.
TEST_F(CliTest, ChartIsAsWideAsTheTerminal) {
  const Result r = Run({"--file", (kData / "history.txt").string(), kNow, "chart", "haircut"}, true);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 12u) << r.out;
  EXPECT_EQ(lines[0], "haircut: 6 entries from 2024-01-01 to 2024-05-23");
  EXPECT_EQ(lines[1], "every 28.6 days on average, median 28.0; next 2024-06-20");
  EXPECT_EQ(lines[2], "usually every 27 to 29 days: due 2024-06-19 to 2024-06-21");
  // The top row: only the last bar, the 33-day gap, reaches it.
  EXPECT_EQ(lines[3].substr(0, 6), "33\u2524 ");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "\u2588");
  auto width = [](const std::string& s) {  // code points
    return std::count_if(s.begin(), s.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  };
  long widest = 0;
  for (const std::string& line : lines) {
    EXPECT_LE(width(line), 200) << line;
    widest = std::max(widest, static_cast<long>(width(line)));
  }
  EXPECT_GE(widest, 190);
  EXPECT_EQ(lines[11].find("2024-01-27"), 3u);
  EXPECT_EQ(lines[11].substr(lines[11].size() - 10), "2024-05-23");
}

const std::string kTodayRow = "\x1b[38;2;255;0;0m\x1b[48;2;255;195;196m";    // CrTodayTx on CrDataBk3
const std::string kEndRow = "\x1b[38;2;128;128;128m\x1b[48;2;208;208;208m";  // CrEndTx on CrEndBk

TEST_F(CliTest, ColoursEachRowWhenAlwaysAsked) {
  const Result r = Run({"--file", (kData / "log.txt").string(), kNow, "--color", "always", "list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n" + kTodayRow + "  [30m]11:30  7     Run          5\x1b[0m\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\n" + kEndRow), std::string::npos);
  // Another year: CrDataTx0 on CrDataBk0.
  EXPECT_NE(r.out.find("\x1b[38;2;128;128;128m\x1b[48;2;255;255;255m   [212]2023"), std::string::npos);
}

TEST_F(CliTest, ColoursFollowTheSettings) {
  const Result r = Run({"--file", (kData / "log.txt").string(), kNow, "--color=always", "--set",
                        "CrEndBk=0x0000ff", "--set", "CrEndTx=16711680", "list"});
  EXPECT_NE(r.out.find("\x1b[38;2;0;0;255m\x1b[48;2;255;0;0m"), std::string::npos) << r.out;
}

TEST_F(CliTest, ColoursOnATerminalOnlyWhenNotRefused) {
  const std::vector<std::string> base = {"--file", (kData / "log.txt").string(), kNow};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = base;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  EXPECT_NE(Run(with({"list"}), true).out.find(kTodayRow), std::string::npos);
  EXPECT_EQ(Run(with({"--color", "never", "list"}), true).out.find('\x1b'), std::string::npos);
  EXPECT_EQ(Run(with({"list"})).out.find('\x1b'), std::string::npos);  // a file is no terminal
  EXPECT_EQ(Run(with({"--color", "always", "--format", "tsv", "list"})).out, kList);
}

// ---------------------------------------------------------------------------------------
// A person at a terminal: adds without TABs, strict lines, pipes, messages, widths.

// The names of the files in a folder.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

TEST_F(CliTest, AddTakesASubjectWithItsOptions) {
  const fs::path log = Work() / "log.txt";
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // Today is Wednesday 2024-06-19.
  for (const Case& c :
       {Case{{"Dentist", "--tag", "health", "--num", "120", "--date", "2024-03-07", "--time", "08:15"},
             "2024-03-07T08:15\tDentist\t120\thealth"},
        Case{{"Swim"}, "2024-06-19\tSwim\t0"},
        Case{{"Run", "--date", "yesterday", "--tag", "sport", "--tag", "outside"},
             "2024-06-18\tRun\t0\tsport\toutside"},
        Case{{"Tea", "--date", "-3d", "--num=-2"}, "2024-06-16\tTea\t-2"},
        Case{{"Gym", "--date", "mon"}, "2024-06-17\tGym\t0"},
        Case{{"Gym", "--date", "Wed"}, "2024-06-19\tGym\t0"},
        Case{{"Slash", "--date", "2024/01/05"}, "2024-01-05\tSlash\t0"},
        Case{{"--line", "2024-02-01\tLine\t3\tx"}, "2024-02-01\tLine\t3\tx"},
        Case{{"--", "2024-02-02\tDashes\t4"}, "2024-02-02\tDashes\t4"}}) {
    fs::remove(log);
    std::vector<std::string> args = {"--file", log.string(), kNow, "--format", "tsv", "add"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << c.line << ": " << r.err;
    EXPECT_EQ(ReadFile(log), c.line + "\r\n");
  }
}

TEST_F(CliTest, AddRefusesWhatWouldNotBeStoredAsWrittenUnlessLenient) {
  const fs::path log = Copy("log.txt");
  const std::string before = ReadFile(log);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string why;
  };
  for (const Case& c : {Case{{"2024-06-01T25:00\tA\t1"}, 1, "'T25:00' after the date is not a time of day"},
                        Case{{"2024-06-01 07:30:15\tA\t1"}, 1, "':15' after the date"},
                        Case{{"2024-06-01\tA\tabc"}, 1, "the number 'abc' is not a whole number"},
                        Case{{"2024-06-01\tA\t1.5"}, 1, "the number '1.5'"},
                        Case{{"2024-06-01\tA\t99999999999"}, 1, "the number '99999999999'"},
                        Case{{"A", "--num", "1.5"}, 2, "--num takes a whole number"},
                        Case{{"A", "--time", "25:00"}, 1, "--time '25:00' is not a time of day"},
                        Case{{"A", "--date", "someday"}, 2, "--date takes a date"},
                        Case{{"A", "--date", "2024-02-30"}, 2, "--date takes a date"},
                        Case{{"2024-06-01\tA\t1", "--tag", "x"}, 1, "not for a line"}}) {
    std::vector<std::string> args = {"--file", log.string(), kNow, "add"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.status, c.status) << c.why << ": " << r.err;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(log), before);
  }
  const Result r = Run({"--file", log.string(), kNow, "add", "--lenient", "2024-06-01T25:00\tA\t1.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile(log).find("2024-06-01\tA\t1\r\n"), std::string::npos);
}

// A refused add writes nothing, not even a lock file, wherever the lock would be.
TEST_F(CliTest, RefusedAddLeavesNoLockFile) {
  fs::create_directories(Work() / "sub");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--file", (Work() / "sub/").string(), "add", "2024-06-01\tA\t1"},
        std::vector<std::string>{"--file", (Work() / "t.txt").string(), "add", "bad\tline"},
        std::vector<std::string>{"--file", (Work() / "t.txt").string(), "add", "2024-06-01\tA\tabc"},
        std::vector<std::string>{"--file", (Work() / "t.txt").string(), "import", "--format", "csv"}}) {
    const Result r = Run(args, false, {.input = "date,subject\nnot a date,A\n"});
    EXPECT_EQ(r.status, 1) << args[1] << ": " << r.err;
    EXPECT_EQ(NamesIn(Work()), std::set<std::string>{"sub"}) << args[3];
    EXPECT_TRUE(fs::is_empty(Work() / "sub"));
  }
}

TEST_F(CliTest, ReadingCommandsTakeAPipeAndWritingOnesSayWhyNot) {
  const std::string log = ReadFile(kData / "log.txt");
  for (const std::string file : {"-", "/dev/stdin"}) {
    const Result r = Run({"--file", file, kNow, "--format", "tsv", "list"}, false, {.input = log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kList);
    const Result add = Run({"--file", file, kNow, "add", "Tea"}, false, {.input = log});
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.err.find("is a pipe: add writes the log back, which takes a file"), std::string::npos)
        << add.err;
  }
}

TEST_F(CliTest, TablesFitTheTerminal) {
  const fs::path log = Work() / "long.txt";
  WriteFile(log,
            "2024-06-01\tA subject far too long to fit the row of a terminal that is only forty "
            "columns wide\t12345\tlong\r\n2024-06-08\tShort\t1\tlong\r\n");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"list"}, {"stats"}, {"stats", "long"}, {"tag", "long"}, {"report"}}) {
    std::vector<std::string> args = {"--file", log.string(), kNow, "--color", "never"};
    args.insert(args.end(), command.begin(), command.end());
    const Result r = Run(args, true, {.columns = 40});
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      int width = 0;
      for (const unsigned char c : line) width += (c & 0xC0) != 0x80;
      EXPECT_LE(width, 40) << command[0] << ": " << line;
    }
    if (command[0] == "list") {
      EXPECT_NE(r.out.find("\xE2\x80\xA6"), std::string::npos) << r.out;  // the ellipsis
    }
  }
  // Never cut for programs.
  const Result tsv = Run({"--file", log.string(), kNow, "--format", "tsv", "list"}, true, {.columns = 40});
  EXPECT_NE(tsv.out.find("forty columns wide"), std::string::npos);
}

TEST_F(CliTest, MessagesSayWhatIsWrong) {
  const Result create = Run({"--file", (Work() / "nosuchdir/log.txt").string(), "add", "2024-06-01\tA\t1"});
  EXPECT_EQ(create.status, 1);
  EXPECT_NE(create.err.find(".(2): No such file or directory"), std::string::npos) << create.err;
  const Result help = Run({"help", "tag"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_EQ(help.out, Run({"tag", "--help"}).out);
  EXPECT_NE(help.out.find("(required)"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("Usage: brivo-cli tag [OPTIONS] NAME\n"), std::string::npos) << help.out;
  EXPECT_EQ(Run({"help"}).out, Run({"--help"}).out);
  EXPECT_EQ(Run({"help", "nosuch"}).status, 2);
}

TEST_F(CliTest, BrivoFileChoosesTheLogAndFileWins) {
  const std::string log = (kData / "log.txt").string();
  const Result r = Run({kNow, "--format", "tsv", "list"}, false, {.env = {{"BRIVO_FILE", log}}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kList);
  const Result wins = Run({"--file", (kData / "history.txt").string(), kNow, "--format", "tsv", "list"},
                          false, {.env = {{"BRIVO_FILE", log}}});
  EXPECT_EQ(wins.out.find("Dentist"), std::string::npos);
}

TEST_F(CliTest, RelativeDatesCountFromTheClock) {
  const std::string log = (kData / "log.txt").string();
  auto tsv = [&](std::vector<std::string> more) {
    std::vector<std::string> args = {"--file", log, kNow, "--format", "tsv"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args).out;
  };
  EXPECT_EQ(tsv({"filter", "--after", "-10d"}), tsv({"filter", "--after", "2024-06-09"}));
  EXPECT_EQ(tsv({"filter", "--after", "-1w", "--before", "today"}),
            tsv({"filter", "--after", "2024-06-12", "--before", "2024-06-19"}));
  EXPECT_EQ(tsv({"filter", "--after", "-1m"}), tsv({"filter", "--after", "2024-05-19"}));
  EXPECT_EQ(tsv({"filter", "--before", "yesterday"}), tsv({"filter", "--before", "2024-06-18"}));
  // --now moves the local clock back whole days.
  const Result r = Run({"--file", log, "--now", "-3d", "--format", "json", "next"});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
