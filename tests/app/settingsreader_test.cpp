// SPDX-License-Identifier: MIT
// brivo-cli's own reader of the window's settings store against the store itself: values
// written through the window's registry hooks read back the same through the
// reader, raw file bytes read the same both ways, the file and its fallbacks are found from
// the same environment, and the Documents folder is QStandardPaths' one.
#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/apptest.h"
#include "app/qt/registry.h"
#include "app/settingsprobe.h"
#include "cli/desktop.h"
#include "core/base/settingsfile.h"
#include "core/base/text.h"
#include "core/settings.h"

namespace brivo::testing {

namespace fs = std::filesystem;

namespace {

// Plain ASCII passes through and each other byte becomes \xNN. The backslash is escaped too, as
// \x5C, so a backslash in the output can only begin an escape and two texts show the same only if
// their bytes are the same. That is what lets the tests compare Show() results instead of raw
// bytes, a NUL or broken UTF-8 included.
std::string Show(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 is negative: it would fail the range check for the
    // wrong reason and print as FFFFFFC3.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F && c != '\\') {
      out += c;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    }
  }
  return out;
}

// The kind is part of the text, so values of different kinds never compare equal: the number 12
// shows as "number:0000000c", the string "12" as "string:12", and a string that says absent as
// "string:absent".
std::string Show(const RegValue& v) {
  switch (v.kind) {
    case RegValue::Kind::Absent: return "absent";
    case RegValue::Kind::Number: {
      char buf[32];
      std::snprintf(buf, sizeof buf, "number:%08x", v.number);
      return buf;
    }
    case RegValue::Kind::String: return "string:" + Show(v.text);
  }
  // Reached only for a kind that none of the cases above names.
  return "?";
}

// The key as the installed hooks see it: present or not, then each kSettings value.
struct View {
  bool open = false;
  // One entry per row of kSettings, in the table's order, so that an index into one is an index
  // into the other.
  std::vector<RegValue> values;
};

// Reads through whatever hooks were installed last and does not know which store is behind them.
// Both sides are read by this same function, so a difference between two views comes from the
// hooks and not from the way they were asked.
View ReadThroughHooks(Services& services) {
  View view;
  view.open = services.regOpen();
  // A key that did not open is not queried, but each row still gets a default value, which keeps
  // the list as long as kSettings and indexing by row valid.
  for (const Setting& row : kSettings)
    view.values.push_back(view.open ? services.regQuery(row.name) : RegValue{});
  // Close belongs to an open that succeeded; after a failed one there is nothing to close.
  if (view.open) services.regClose();
  return view;
}

// The hooks live in the Services object, so installing them here takes the place of the reader's
// for this and later calls, until the reader's are installed again.
View WindowView(Services& services) {
  InstallRegistryHooks(services);
  return ReadThroughHooks(services);
}

// Leaves the reader's hooks in place on return. Code that means to write or query through the
// window afterwards has to call InstallRegistryHooks again, as WriteThroughWindow does.
View ReaderView(Services& services) {
  cli::InstallSettingsReader(services);
  return ReadThroughHooks(services);
}

// "closed" is told apart from "absent": a key that is not there at all differs from an open key
// without this value, and a test that mixed up the two would pass on a missing file.
std::string Show(const View& view, std::size_t row) { return view.open ? Show(view.values[row]) : "closed"; }

// Sets environment variables for a while; std::nullopt unsets one.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  // No copies: a second object with the same saved values would put them back once more at the end
  // of its own life, perhaps over a later change.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  // Puts back each variable that Set touched. One that did not exist before was saved as nullopt
  // and is unset again, not left behind as an empty string.
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) Put(name, value);
  }
  // Only the first call for a name saves the old value. NewCase sets XDG_CONFIG_HOME again and
  // again; were each call to save, the destructor would bring back the folder of the last case but
  // one instead of what the process started with.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!saved_.count(name)) {
      // The pointer from getenv may stop being valid once the environment changes, so the text is
      // copied into saved_ before Put runs.
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    Put(name, value);
  }

 private:
  // Unset and empty are different states here: nullopt removes the variable, while an empty string
  // leaves it present with no text. Several cases below test one against the other.
  static void Put(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

// The working folder for a while.
class ScopedCwd {
 public:
  // The old folder is read in the initialiser, before the body changes it. The body throws if the
  // new folder cannot be entered, and the test then fails there instead of running in the wrong
  // place.
  explicit ScopedCwd(const fs::path& to) : saved_(fs::current_path()) { fs::current_path(to); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;
  ~ScopedCwd() {
    // The error code form does not throw. A destructor that throws ends the whole test program, so
    // a folder that has gone away in the meantime is passed over.
    std::error_code ec;
    fs::current_path(saved_, ec);
  }

 private:
  fs::path saved_;
};

// Both stores on one folder: the window's through SetRegistryFolder (its user folder is
// fixed once a process), the reader's through XDG_CONFIG_HOME; system folders of the test's
// own. Each case has folders of its own: the window's store keeps a file it has read and
// reads it again only when its size or time changed, which a rewrite in the same
// millisecond to the same size does not.
class SettingsReaderTest : public AppTest {
 protected:
  // The base goes first, as NewCase needs the temporary folder and the services. Every test
  // therefore starts with a case already set up, and those that loop ask for a new one in each
  // pass.
  void SetUp() override {
    AppTest::SetUp();
    NewCase();
  }
  // Moves both stores to an empty set of folders: case1/config, case1/sys1 and case1/sys2 first,
  // then case2 and so on. No Brivo.conf is made, so the key does not exist until a test writes the
  // file or calls regCreate. Paths taken from UserFile() or the folder members before this call
  // belong to the previous case.
  void NewCase() {
    const fs::path dir = TempDir() / ("case" + std::to_string(++case_));
    config_ = dir / "config";
    sys1_ = dir / "sys1";
    sys2_ = dir / "sys2";
    // The ovanta folder is made in all three places, so that a test can write a Brivo.conf there
    // straight away.
    for (const auto& d : {config_, sys1_, sys2_}) fs::create_directories(d / "ovanta");
    env_.Set("XDG_CONFIG_HOME", config_.string());
    // The order is part of the setup: sys1 comes before sys2, and the fallback test counts on it.
    env_.Set("XDG_CONFIG_DIRS", sys1_.string() + ":" + sys2_.string());
    SetRegistryFolder(services, QString::fromStdString(config_.string()));
  }
  fs::path UserFile() const { return config_ / "ovanta" / "Brivo.conf"; }

  // Every kSettings value agrees; returns the common view.
  View ExpectSameView(const std::string& context) {
    // Both views are taken before anything is compared, the window's first. The reader's hooks are
    // thus the ones left installed on return. If the two disagree, the view returned is the
    // window's, and the failures have been recorded already.
    const View window = WindowView(services);
    const View reader = ReaderView(services);
    EXPECT_EQ(window.open, reader.open) << context;
    // A difference does not stop the loop, so one run names every setting that reads differently.
    for (std::size_t i = 0; i < std::size(kSettings); ++i)
      EXPECT_EQ(Show(window, i), Show(reader, i)) << context << ": " << kSettings[i].name;
    return window;
  }

  int case_ = 0;
  fs::path config_, sys1_, sys2_;
  // Lives as long as the fixture, so the environment set by NewCase holds for the whole test and
  // is put back when the fixture is destroyed.
  ScopedEnv env_;
};

// Gives indices into kSettings, not names. With true they are the rows of type String, with false
// all the others; each row is thus in exactly one of the two lists.
std::vector<std::size_t> RowsOf(bool strings) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < std::size(kSettings); ++i)
    if ((kSettings[i].type == SettingType::String) == strings) rows.push_back(i);
  return rows;
}

// -1, -12, INT32_MIN and INT32_MAX among them.
const std::uint32_t kNumbers[] = {0u,          1u,          12u,         0xFFFFFFFFu,
                                  0xFFFFFFF4u, 0x80000000u, 0x7FFFFFFFu, 0x00FFFFFFu,
                                  0x01000000u, 0xDEADBEEFu, 1000000u,    0x0000000Au};

// Mostly texts holding what the file format itself uses: quotes, backslashes, line ends, the
// equals sign, comment and section marks, the dword: prefix. The one with a line break followed by
// a WDay line must come back as a single value and not turn into a second entry of the file. New
// entries have to be valid UTF-8, as the round trip through QString would change other bytes.
const std::string kStrings[] = {
    "",
    "plain",
    "quote \" inside",
    "\"quoted\"",
    "back\\slash",
    "\\",
    "ends with a backslash\\",
    "\\\"",
    "\\n is two characters",
    "tab\there",
    "line\nbreak",
    "cr\rand crlf\r\n",
    "a=b;c",
    "=",
    ";not a comment",
    "#nor this",
    "[Section]",
    "x\"\n[General]\nWDay=\"injected",
    "  spaces around  ",
    "dword:0000000c",
    "dword:zz",
    "ünïcödé",
    "日本語のログ",
    "emoji 😀 and 𝄞",
    "\xEF\xBB\xBFstarts with a BOM",
    "%41%20%",
    "@@at",
    "@RegString(x)",
    "C:\\Users\\me\\Brivo.txt",
    "/home/me/My Logs/Brivo.txt",
    std::string(1000, 'x'),
};

// Writes `number(row)` and `text(row)` through the window's hooks to every value of their
// type; skips a row where the function gives nothing.
template <typename NumberOf, typename TextOf>
void WriteThroughWindow(Services& services, NumberOf number, TextOf text) {
  // Needed on every call, because the comparison of the previous round has left the reader's hooks
  // installed.
  InstallRegistryHooks(services);
  // In a helper, ASSERT leaves only the helper and the test goes on. The callers therefore check
  // for themselves that the key is open before they look at its values.
  ASSERT_TRUE(services.regCreate());
  for (const Setting& row : kSettings) {
    if (row.type == SettingType::String) {
      // A nullopt leaves the row out of the file altogether, which is how a missing value is made;
      // an empty string would be written as a value.
      if (const std::optional<std::string> t = text(row)) services.regSetString(row.name, *t);
    } else {
      if (const std::optional<std::uint32_t> n = number(row)) services.regSetNumber(row.name, *n);
    }
  }
  services.regClose();
}

// Takes the row's address, so the argument must be an element of kSettings itself. A copy, as from
// a loop written without the reference, would give a meaningless index.
std::size_t RowIndex(const Setting& row) { return static_cast<std::size_t>(&row - kSettings); }

// A session loaded through the installed hooks, as a start-up loads it.
struct Loaded {
  // What the two load functions returned, kept beside the session so that success is compared as
  // well as content.
  bool widths = false;
  bool settings = false;
  Session s;
};

// The session is given its platform first, since both loads read through that pointer. It points
// at the caller's services, which have to outlive the returned session.
Loaded LoadThroughHooks(Services& services) {
  Loaded l;
  l.s.platform = &services;
  l.widths = LoadWidths(l.s);
  l.settings = LoadSettings(l.s);
  return l;
}

// Goes one step beyond ExpectSameView: not just the raw values but what the program makes of them
// has to agree. Hooks are installed before each load, so the order of earlier calls does not
// matter here.
void ExpectSameLoad(Services& services, const std::string& context) {
  InstallRegistryHooks(services);
  const Loaded window = LoadThroughHooks(services);
  cli::InstallSettingsReader(services);
  const Loaded reader = LoadThroughHooks(services);
  EXPECT_EQ(window.widths, reader.widths) << context;
  EXPECT_EQ(window.settings, reader.settings) << context;
  EXPECT_TRUE(window.s.options == reader.s.options) << context;
  EXPECT_EQ(window.s.CurrentFile, reader.s.CurrentFile) << context;
  // The comparison of the options above gives a bare yes or no; this loop names the setting that
  // differs. Each row is read back by its type, as text or as a number.
  for (const Setting& row : kSettings) {
    if (row.type == SettingType::String)
      EXPECT_EQ(StoredText(window.s, row), StoredText(reader.s, row)) << context << ": " << row.name;
    else
      EXPECT_EQ(StoredNumber(window.s, row), StoredNumber(reader.s, row)) << context << ": " << row.name;
  }
}

// Each number of the table in every numeric value (shifted a place per value, so that no
// two neighbours hold the same), the strings likewise; each round is one case.
TEST_F(SettingsReaderTest, EveryValueTheWindowWritesReadsTheSame) {
  const std::vector<std::size_t> numberRows = RowsOf(false), textRows = RowsOf(true);
  // The longer list sets the count: 12 numbers and 31 strings make 31 rounds. Each string row
  // meets each string once, and the numbers start over after 12 rounds.
  const std::size_t rounds = std::max(std::size(kNumbers), std::size(kStrings));
  for (std::size_t round = 0; round < rounds; ++round) {
    // Holds what each row is expected to read back as. The two loops below fill it for every row
    // between them, so the lookups in the lambdas find an entry for each.
    std::map<std::size_t, RegValue> written;
    // The row's place is added to the round: in round 3 the eleventh number row (k = 10) gets
    // index 13 % 12 = 1, while its neighbour gets 2. If a store mixed up two neighbouring rows,
    // the values would show it.
    for (std::size_t k = 0; k < numberRows.size(); ++k)
      written[numberRows[k]] = RegNumber(kNumbers[(round + k) % std::size(kNumbers)]);
    for (std::size_t k = 0; k < textRows.size(); ++k)
      written[textRows[k]] = RegString(kStrings[(round + k) % std::size(kStrings)]);
    NewCase();
    WriteThroughWindow(
        services, [&](const Setting& row) { return std::optional(written[RowIndex(row)].number); },
        [&](const Setting& row) { return std::optional(written[RowIndex(row)].text); });
    const std::string context = "round " + std::to_string(round);
    const View view = ExpectSameView(context);
    // With a closed key the views would agree on nothing but "closed" and say nothing about the
    // values.
    ASSERT_TRUE(view.open) << context;
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
      // The window's store keeps a string as Qt decodes its UTF-8: a leading BOM is dropped.
      RegValue kept = written[i];
      if (kept.kind == RegValue::Kind::String)
        kept.text =
            QString::fromUtf8(kept.text.data(), static_cast<qsizetype>(kept.text.size())).toStdString();
      // The two views have been found equal, but they could be equal and wrong; this holds the
      // window's view against what was written.
      EXPECT_EQ(Show(view.values[i]), Show(kept)) << context << ": " << kSettings[i].name;
    }
    ExpectSameLoad(services, context);
  }
}

TEST_F(SettingsReaderTest, MissingValuesAndValuesOfTheOtherTypeReadTheSame) {
  struct Case {
    const char* name;
    std::function<std::optional<std::uint32_t>(const Setting&)> number;
    std::function<std::optional<std::string>(const Setting&)> text;
  };
  // Says yes for rows 0, 2, 4 and so on of kSettings. The case functions below hold it by
  // reference, so it must stay alive as long as they do.
  const auto even = [](const Setting& row) { return RowIndex(row) % 2 == 0; };
  // The even and odd cases complement each other: every row is missing in one of them and present
  // in the other. 0xFFFFFFFE is -2 when taken as a signed number.
  const Case cases[] = {
      {"nothing written", [](const Setting&) { return std::nullopt; },
       [](const Setting&) { return std::nullopt; }},
      {"even rows only",
       [&](const Setting& row) { return even(row) ? std::optional<std::uint32_t>(7) : std::nullopt; },
       [&](const Setting& row) { return even(row) ? std::optional<std::string>("seven") : std::nullopt; }},
      {"odd rows only",
       [&](const Setting& row) {
         return !even(row) ? std::optional<std::uint32_t>(0xFFFFFFFEu) : std::nullopt;
       },
       [&](const Setting& row) { return !even(row) ? std::optional<std::string>("odd") : std::nullopt; }},
  };
  for (const Case& c : cases) {
    NewCase();
    WriteThroughWindow(services, c.number, c.text);
    const View view = ExpectSameView(c.name);
    // Holds for "nothing written" too: regCreate alone is enough for the key to open, with every
    // value absent.
    ASSERT_TRUE(view.open) << c.name;
    ExpectSameLoad(services, c.name);
  }

  // A string where a number belongs and the other way round: each reads as what it is,
  // and the load takes neither.
  NewCase();
  // The loads just compared ended with the reader's hooks, so the window's have to be put back
  // before writing.
  InstallRegistryHooks(services);
  ASSERT_TRUE(services.regCreate());
  for (const Setting& row : kSettings) {
    if (row.type == SettingType::String)
      services.regSetNumber(row.name, 12);
    else
      services.regSetString(row.name, "12");
  }
  services.regClose();
  const View view = ExpectSameView("types swapped");
  // Neither side converts. The number 12 in a string's place stays "number:0000000c", and the text
  // in a number's place stays "string:12".
  for (std::size_t i = 0; i < std::size(kSettings); ++i)
    EXPECT_EQ(Show(view.values[i]),
              kSettings[i].type == SettingType::String ? "number:0000000c" : "string:12")
        << kSettings[i].name;
  ExpectSameLoad(services, "types swapped");
}

// Files as bytes in each place the window looks; the first that holds the value wins.
TEST_F(SettingsReaderTest, FallbackFilesAreReadInTheWindowsOrder) {
  // A marker, not file content: where a case gives this text, a folder is made at that path
  // instead of a file.
  const std::string kFolder = "<a folder>";
  // The order of the names is not the order of the search. As the cases show, both system folders'
  // own files come before either organisation file, so Sys2App wins over Sys1Org although it is
  // listed after it.
  enum Place { User, UserOrg, Sys1App, Sys1Org, Sys2App, Sys2Org };
  struct Case {
    const char* name;
    // A place that is not in the map has no file at all, which is different from one with empty
    // content.
    std::map<Place, std::string> files;
    bool open;
    RegValue wday;
  };
  // An empty user file appears in many cases because the key opens only if something is in the
  // user file's place. It lets the search begin without answering it. Where a line for WDay is
  // there but cannot be read, the search ends as well: "dword:zz" in the user's file gives absent,
  // not the "org" of the next file.
  const Case cases[] = {
      {"the user's file first",
       {{User, "WDay=\"user\"\n"}, {UserOrg, "WDay=\"org\"\n"}, {Sys1App, "WDay=\"sys\"\n"}},
       true,
       RegString("user")},
      {"then the organisation's",
       {{User, "Other=\"x\"\n"}, {UserOrg, "WDay=\"org\"\n"}, {Sys1App, "WDay=\"sys\"\n"}},
       true,
       RegString("org")},
      {"then each system folder's own file",
       {{User, ""}, {Sys2App, "WDay=\"sys2\"\n"}, {Sys1Org, "WDay=\"sys1 org\"\n"}},
       true,
       RegString("sys2")},
      {"the first system folder before the second",
       {{User, ""}, {Sys1App, "WDay=\"sys1\"\n"}, {Sys2App, "WDay=\"sys2\"\n"}},
       true,
       RegString("sys1")},
      {"then the system organisation files",
       {{User, ""}, {Sys2Org, "WDay=\"sys2 org\"\n"}},
       true,
       RegString("sys2 org")},
      {"a value of wrong form hides the fallback",
       {{User, "WDay=dword:zz\n"}, {UserOrg, "WDay=\"org\"\n"}},
       true,
       RegValue{}},
      {"an unclosed string hides the fallback",
       {{User, "WDay=\"user\n"}, {UserOrg, "WDay=\"org\"\n"}},
       true,
       RegValue{}},
      {"a later line of wrong form hides it too",
       {{User, "WDay=\"user\"\nWDay=user\n"}, {UserOrg, "WDay=\"org\"\n"}},
       true,
       RegValue{}},
      {"a number hides a string",
       {{User, "WDay=dword:00000001\n"}, {UserOrg, "WDay=\"org\"\n"}},
       true,
       RegNumber(1)},
      {"no user file: no key, whatever the fallbacks hold",
       {{UserOrg, "WDay=\"org\"\n"}, {Sys1App, "WDay=\"sys\"\n"}},
       false,
       RegValue{}},
      {"a folder in the user file's place",
       {{User, kFolder}, {UserOrg, "WDay=\"org\"\n"}},
       true,
       RegString("org")},
      {"a system file in a folder's place",
       {{User, ""}, {Sys1App, kFolder}, {Sys2App, "WDay=\"sys2\"\n"}},
       true,
       RegString("sys2")},
  };
  // Relies on FindSetting returning a pointer into kSettings, and on WDay being in the table, as
  // the result is used without a check.
  const std::size_t wday = RowIndex(*FindSetting("WDay"));
  for (const Case& c : cases) {
    NewCase();
    // Built inside the loop, since NewCase has just changed the folders these paths start from.
    const std::map<Place, fs::path> paths = {{User, UserFile()},
                                             {UserOrg, config_ / "ovanta.conf"},
                                             {Sys1App, sys1_ / "ovanta" / "Brivo.conf"},
                                             {Sys1Org, sys1_ / "ovanta.conf"},
                                             {Sys2App, sys2_ / "ovanta" / "Brivo.conf"},
                                             {Sys2Org, sys2_ / "ovanta.conf"}};
    for (const auto& [place, bytes] : c.files) {
      if (bytes == kFolder)
        fs::create_directories(paths.at(place));
      else
        WriteFile(paths.at(place), bytes);
    }
    const View view = ExpectSameView(c.name);
    EXPECT_EQ(view.open, c.open) << c.name;
    // When the key is expected closed, the case's wday is not looked at; Show gives "closed" for
    // every row then.
    EXPECT_EQ(Show(view, wday), c.open ? Show(c.wday) : "closed") << c.name;
  }
}

TEST_F(SettingsReaderTest, TextIsDecodedAsQtDecodesUtf8) {
  // Some literals are split after an escape because \x takes all hex digits that follow: "\xBFa"
  // would be one escape and not a byte and a letter. The text with a NUL gives its length, 12, as
  // it would otherwise end at the NUL.
  const std::string cases[] = {
      "",
      "plain ASCII",
      "\xEF\xBB\xBF"
      "after a BOM",
      "\xEF\xBB\xBF\xEF\xBB\xBF"
      "two BOMs",
      "a BOM \xEF\xBB\xBF inside",
      "\xEF\xBB",
      "é 日本 😀 𝄞 \xF4\x8F\xBF\xBF",
      "lone \x80 continuation",
      "\xFF\xFE bytes that start nothing \xF5\xF8\xFC\xFE",
      "overlong \xC0\xAF \xC1\xBF \xE0\x80\xAF \xF0\x80\x80\xAF",
      "surrogates \xED\xA0\x80 \xED\xBF\xBF",
      "beyond U+10FFFF \xF4\x90\x80\x80",
      "cut short \xE2\x82 x \xF0\x9F\x98 y \xC3",
      "cut short at the end \xF0\x9F\x98",
      "cut short at the end \xE2",
      std::string("a NUL\0inside", 12),
  };
  // The expected value is computed by Qt at run time, by decoding the bytes and encoding them
  // again, so the test follows the Qt it is linked with and not a fixed list.
  for (const std::string& bytes : cases)
    EXPECT_EQ(Show(WellFormedUtf8(bytes)),
              Show(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdString()))
        << Show(bytes);
}

// One name's value after the bytes: not there at all, unreadable (it hides a fallback but
// reads as absent), or a value; the window reads each from the same bytes as the reader.
TEST_F(SettingsReaderTest, BytesOfTheFileReadTheSameBothWays) {
  enum class Is { NotThere, Unreadable, Value };
  struct Case {
    std::string bytes;
    std::string name;
    Is is;
    // Looked at only where the case says Value; the other cases leave it empty.
    RegValue value;
  };
  // The expected form of a number is exactly eight characters after dword:, which may include
  // leading blanks, a plus or one 0x: "+0x0000f" is 15 and " 000000c" is 12, but "000000c" is too
  // short. One CR before the line feed belongs to the line end, so in "000000c" with two CRs the
  // first counts as the eighth character. Of two lines for one name the last decides, even when it
  // is unreadable. The marks ; # and [ drop a line only as its very first character.
  const Case cases[] = {
      {"WDay=dword:0000000c\n", "WDay", Is::Value, RegNumber(12)},
      {"lfHeight=dword:FFFFFFF4", "lfHeight", Is::Value, RegNumber(0xFFFFFFF4u)},
      {"lfHeight=dword:fffffff4\r\n", "lfHeight", Is::Value, RegNumber(0xFFFFFFF4u)},
      {"X=dword:+0x0000f\n", "X", Is::Value, RegNumber(15)},
      {"X=dword: 000000c\n", "X", Is::Value, RegNumber(12)},
      {"X=dword:\t\v\f00001\n", "X", Is::Value, RegNumber(1)},
      {"X=dword:000000c\r\r\n", "X", Is::Value, RegNumber(12)},
      {"X=dword:000000c\n", "X", Is::Unreadable, {}},
      {"X=dword:000000000c\n", "X", Is::Unreadable, {}},
      {"X=dword:-0000001\n", "X", Is::Unreadable, {}},
      {"X=dword:00 00001\n", "X", Is::Unreadable, {}},
      {"X=dword:0x0x0001\n", "X", Is::Unreadable, {}},
      {"X=dword:\xC2\xA0"
       "000000c\n",
       "X",
       Is::Unreadable,
       {}},
      {"X=dword:\xEF\xBC\x90"
       "000000c\n",
       "X",
       Is::Unreadable,
       {}},
      {"X=DWORD:0000000c\n", "X", Is::Unreadable, {}},
      {"X=0000000c\n", "X", Is::Unreadable, {}},
      {"X=\"dword:0000000c\"\n", "X", Is::Value, RegString("dword:0000000c")},
      {"\xEF\xBB\xBFWDay=\"after a BOM\"\n", "WDay", Is::Value, RegString("after a BOM")},
      {"A=\"1\"\n\xEF\xBB\xBFWDay=\"x\"\n", "WDay", Is::NotThere, {}},
      {"WDay=\"\xEF\xBB\xBFkept\"\n", "WDay", Is::Value, RegString("\xEF\xBB\xBFkept")},
      {"WDay=\"a\xFF\xE2\x82"
       "b\"\n",
       "WDay", Is::Value,
       RegString("a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                 "b")},
      {"WDay=\"\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\"", "WDay", Is::Value,
       RegString("\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80")},
      {"W\xC3\xA9=\"x\"\n", "W\xC3\xA9", Is::Value, RegString("x")},
      {std::string("WDay=\"a\0b\"\n", 11), "WDay", Is::Value, RegString(std::string("a\0b", 3))},
      {"WDay=\"first\"\nWDay=\"second\"\n", "WDay", Is::Value, RegString("second")},
      {"WDay=\"first\"\nWDay=second\n", "WDay", Is::Unreadable, {}},
      {"WDay=first\nWDay=\"second\"\n", "WDay", Is::Value, RegString("second")},
      {"WDay=dword:00000001\nWDay=\"second\"\n", "WDay", Is::Value, RegString("second")},
      {";WDay=\"a\"\n", "WDay", Is::NotThere, {}},
      {"#WDay=\"a\"\n", "WDay", Is::NotThere, {}},
      {"[WDay=\"a\"\n", "WDay", Is::NotThere, {}},
      {";WDay=\"a\"\n", ";WDay", Is::NotThere, {}},
      {"#WDay=\"a\"\n", "#WDay", Is::NotThere, {}},
      {"[WDay=\"a\"\n", "[WDay", Is::NotThere, {}},
      {"W[Day=\"a\"\n", "W[Day", Is::Value, RegString("a")},
      {"[General]\nWDay=\"a\"\n[Other]\n", "WDay", Is::Value, RegString("a")},
      {" ;WDay=\"a\"\n", " ;WDay", Is::Value, RegString("a")},
      {" WDay=\"a\"\n", "WDay", Is::NotThere, {}},
      {"WDay =\"a\"\n", "WDay", Is::NotThere, {}},
      {"wday=\"a\"\n", "WDay", Is::NotThere, {}},
      {"=\"a\"\nWDay\n", "WDay", Is::NotThere, {}},
      {"WDay=\"a\"\r\n", "WDay", Is::Value, RegString("a")},
      {"WDay=\"a\"\r\r\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"a\rb\"\n", "WDay", Is::Value, RegString("a\rb")},
      {"WDay=\"a\"", "WDay", Is::Value, RegString("a")},
      {"WDay=\"a\" \n", "WDay", Is::Unreadable, {}},
      {"WDay= \"a\"\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"a=b;c\"\n", "WDay", Is::Value, RegString("a=b;c")},
      {"WDay=a=\"b\"\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"\"\n", "WDay", Is::Value, RegString("")},
      {"WDay=\"\n", "WDay", Is::Unreadable, {}},
      {"WDay=\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"\\n\\r\\t\\\\\\\"\"\n", "WDay", Is::Value, RegString("\n\r\t\\\"")},
      {"WDay=\"a\\qb\"\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"a\\\"\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"a\"b\"\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"a\\\xC3\xA9\"\n", "WDay", Is::Unreadable, {}},
      {"WDay=\"%41\"\n", "WDay", Is::Value, RegString("%41")},
      {"", "WDay", Is::NotThere, {}},
      {"\n\n   \n\t\n", "WDay", Is::NotThere, {}},
  };
  for (const Case& c : cases) {
    const std::string context = Show(c.bytes);
    // The bytes are parsed twice: here directly, where all three outcomes can be told apart, and
    // further down through the window's store.
    const SettingsValues values = ReadSettingsText(c.bytes);
    const auto it = values.find(c.name);
    // No entry means that no line named the value; an entry of kind Absent means that a line did
    // but could not be read. The second is what stops the search through the fallback files.
    const Is is = it == values.end()                          ? Is::NotThere
                  : it->second.kind == RegValue::Kind::Absent ? Is::Unreadable
                                                              : Is::Value;
    EXPECT_EQ(static_cast<int>(is), static_cast<int>(c.is)) << context;
    // Both have to say Value before the entry is touched, since it may be the end iterator. A
    // mismatch of the two was reported just above.
    if (is == Is::Value && c.is == Is::Value) {
      EXPECT_EQ(Show(it->second), Show(c.value)) << context;
    }

    // A new folder for each case, so that the window's store cannot answer from the file of the
    // case before.
    NewCase();
    WriteFile(UserFile(), c.bytes);
    InstallRegistryHooks(services);
    ASSERT_TRUE(services.regOpen()) << context;
    // Asked by the case's own name, which need not be a row of kSettings: X and ;WDay are not
    // looked up in the table.
    const RegValue window = services.regQuery(c.name);
    services.regClose();
    // The window gives one answer for two outcomes: with no fallback file in the case's folders, a
    // missing and an unreadable value both show as "absent".
    EXPECT_EQ(Show(window), it == values.end() ? "absent" : Show(it->second)) << context;
  }
}

// Code units as the bytes of a UTF-16 or UTF-32 file, either way round; the units may be
// anything, a lone surrogate too.
template <typename Units>
std::string Bytes(const Units& units, bool big) {
  // The width of one code unit in bytes, 2 for a u16string and 4 for a u32string; one template
  // thus serves both encodings.
  constexpr std::size_t width = sizeof(typename Units::value_type);
  std::string out;
  // Byte k of a unit is shifted down and then masked. For 'A' in 16 bits, 0x0041, little-endian
  // order gives 41 00 and big-endian order 00 41.
  for (const auto unit : units)
    for (std::size_t k = 0; k < width; ++k)
      out += static_cast<char>(static_cast<std::uint32_t>(unit) >> (8 * (big ? width - 1 - k : k)) & 0xFF);
  return out;
}
// None of these four adds a byte-order mark; a case that needs one starts its text with U+FEFF.
std::string Le16(const std::u16string& u) { return Bytes(u, false); }
std::string Be16(const std::u16string& u) { return Bytes(u, true); }
std::string Le32(const std::u32string& u) { return Bytes(u, false); }
std::string Be32(const std::u32string& u) { return Bytes(u, true); }

// HOME and XDG_CONFIG_HOME as the test sets them, user-dirs.dirs as given (nullopt: none).
TEST_F(SettingsReaderTest, DocumentsFolderIsQtsDocumentsLocation) {
  const fs::path root = TempDir();
  const std::string home = (root / "home").string();
  struct Case {
    // Here nullopt unsets the variable and an empty string sets it to nothing; the same goes for
    // configHome.
    std::optional<std::string> home;
    std::optional<std::string> configHome;
    std::optional<std::string> userDirs;  // "<a folder>" for a folder in its place
    std::string expected;                 // with ~ for the test's own folder
  };
  // Markers for what to make in place of user-dirs.dirs; they are compared with the case's text
  // before anything is written.
  const std::string kFolder = "<a folder>", kFifo = "<a fifo>";
  // Rules the first group pins down: $HOME is replaced only at the start of the value and as bare
  // text, so $HOMEdocs becomes the home path followed by docs. Quotes are taken off only when they
  // enclose the entire value, so a note after the closing quote keeps them. A trailing slash goes,
  // except for "/" alone, and the last usable line wins.
  const Case cases[] = {
      {home, std::nullopt, std::nullopt, "~/home/Documents"},
      {home, "", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "~/home/Docs"},
      {home, std::nullopt, "XDG_DESKTOP_DIR=\"$HOME/Desk\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
       "~/home/Docs"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "~/home/Docs"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=$HOME/Docs/\n", "~/home/Docs"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/srv/shared docs/\"\n", "/srv/shared docs"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/\"\n", "/"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"\"\n", "\"\""},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\n", ""},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"$HOMEdocs\"\n", "~/homedocs"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/x/$HOME\"\n", "/x/$HOME"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR='$HOME/single'\n", "'$HOME/single'"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"$HOME/a\" # note\n", "\"$HOME/a\" # note"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"\n", "/second"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=$HOME/x_DIR=y\n", "~/home/Documents"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR_DIR=\"/d\"\n", "~/home/Documents"},
      {home, "~/cfg", "# XDG_DOCUMENTS_DIR=\"/c\"\n", "~/home/Documents"},
      {home, "~/cfg", " XDG_DOCUMENTS_DIR=\"/c\"\n", "~/home/Documents"},
      {home, "~/cfg", "xdg_documents_dir=\"/c\"\n", "~/home/Documents"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/crlf\"\r\n", "/crlf"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/cr at the end\"\r", "/cr at the end"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/two cr\"\r\r\n", "\"/two cr\"\r"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/two cr at the end\"\r\r", "\"/two cr at the end\"\r"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/a\rb\"\n", "/a\rb"},
      {home, "~/cfg", "\xEF\xBB\xBFXDG_DOCUMENTS_DIR=\"/bom\"\n", "/bom"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=\"/d\xC3\xA9j\xC3\xA0 \xFF\xE2\x82\"\n",
       "/d\xC3\xA9j\xC3\xA0 \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A character cut short at the very end: dropped when it could still be finished.
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xE2\x82", "/end"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xF0\x9F\x98", "/end"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xC2", "/end"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xE0\x80", "/end"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xE2\x82\n", "/end\xEF\xBF\xBD\xEF\xBF\xBD"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xE2\x82\r", "/end\xEF\xBF\xBD\xEF\xBF\xBD"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xF0\x41",
       "/end\xEF\xBF\xBD"
       "A"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xC0", "/end\xEF\xBF\xBD"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xF5", "/end\xEF\xBF\xBD"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\x80", "/end\xEF\xBF\xBD"},
      {home, "~/cfg", "XDG_DOCUMENTS_DIR=/end\xC3\xA9", "/end\xC3\xA9"},
      // UTF-16 and UTF-32 files, told by their byte-order mark.
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=\"$HOME/u16\"\n"), "~/home/u16"},
      {home, "~/cfg", Be16(u"\uFEFFXDG_DOCUMENTS_DIR=/a\U0001F600b\r\n"),
       "/a\xF0\x9F\x98\x80"
       "b"},
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=/odd") + "x", "/odd"},
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=/cr\r"), "/cr"},
      {home, "~/cfg", Le16(u"\uFEFF\uFEFFXDG_DOCUMENTS_DIR=/two marks\n"), "~/home/Documents"},
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=/lone\xD800\n"), "~/home/Documents"},
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=/lone\xDC00"), "~/home/Documents"},
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=/good\nXDG_DOCUMENTS_DIR=/lone\xD800\n"), "/good"},
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=/lone\xD800\nXDG_DOCUMENTS_DIR=/good\n"), "/good"},
      {home, "~/cfg", Le16(u"\uFEFFXDG_DOCUMENTS_DIR=/a") + std::string("\0\0", 2) + Le16(u"b\n"),
       std::string("/a\0b", 4)},
      {home, "~/cfg",
       "\xFF\xFE"
       "X",
       "~/home/Documents"},
      {home, "~/cfg", Le32(U"\uFEFFXDG_DOCUMENTS_DIR=\"/u32\"\n"), "/u32"},
      {home, "~/cfg", Be32(U"\uFEFFXDG_DOCUMENTS_DIR=/a\U0001F600b\n"),
       "/a\xF0\x9F\x98\x80"
       "b"},
      {home, "~/cfg", Le32(U"\uFEFFXDG_DOCUMENTS_DIR=/odd") + "xy", "/odd"},
      {home, "~/cfg", Le32(U"\uFEFFXDG_DOCUMENTS_DIR=/a\uFFFEb\n"),
       "/a\xEF\xBF\xBE"
       "b"},
      {home, "~/cfg",
       Le32(U"\uFEFFXDG_DOCUMENTS_DIR=/a\xD800"
            U"b\n"),
       "~/home/Documents"},
      {home, "~/cfg",
       Le32(U"\uFEFFXDG_DOCUMENTS_DIR=/a\x110000"
            U"b\n"),
       "~/home/Documents"},
      {home, "~/cfg",
       Le32(U"\uFEFFXDG_DOCUMENTS_DIR=/a\xFFFFFFFF"
            U"b\n"),
       "~/home/Documents"},
      {home, "~/cfg",
       Le32(U"\uFEFFXDG_DOCUMENTS_DIR=/a\x04010000"
            U"b\n"),
       "/a\xF0\x90\x80\x80"
       "b"},
      {home, "~/cfg", "\xFF\xFE" + std::string("\0\0", 2) + Le16(u"XDG_DOCUMENTS_DIR=/z\n"),
       "~/home/Documents"},
      {home, "~/cfg", "", "~/home/Documents"},
      {home, "~/cfg", kFolder, "~/home/Documents"},
      {home, "~/cfg", kFifo, "~/home/Documents"},  // Qt itself would wait on it forever
      {home + "/", "~/cfg", std::nullopt, "~/home/Documents"},
      {home + "/./sub/..//", "~/cfg", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "~/home/Docs"},
      {"", "~/cfg", std::nullopt, "//Documents"},
      {std::nullopt, "~/cfg", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "//Docs"},
      {"/..", "~/cfg", std::nullopt, "/../Documents"},
      {"/../x/../..", "~/cfg", std::nullopt, "/../../Documents"},
      {"relative/home/..", "~/cfg", std::nullopt, "relative/Documents"},
      {home + "/\xFF", "~/cfg", std::nullopt, "~/home/\xEF\xBF\xBD/Documents"},
      {home, "cfg", "XDG_DOCUMENTS_DIR=\"$HOME/from a relative config\"\n", "~/home/from a relative config"},
  };
  // Replaces a ~ only at the very start, unlike the helpers of the two later tests, which replace
  // it anywhere because they expand lists of folders.
  const auto expand = [&](std::string s) {
    if (!s.empty() && s.front() == '~') s = root.string() + s.substr(1);
    return s;
  };
  // Relative values of HOME and XDG_CONFIG_HOME are taken from the working folder, so it has to be
  // the test's own; the "cfg" case then lands in the same folder as "~/cfg".
  const ScopedCwd cwd(root);
  for (const Case& c : cases) {
    // One per pass: at the end of each case the variables go back to what the fixture set, and no
    // case sees those of another.
    ScopedEnv env;
    env.Set("HOME", c.home ? std::optional(expand(*c.home)) : std::nullopt);
    env.Set("XDG_CONFIG_HOME", c.configHome ? std::optional(expand(*c.configHome)) : std::nullopt);
    // The fallback uses the test's own home folder, not the case's. A case without a configHome
    // must therefore keep HOME at that folder, or the file is written where nobody looks for it.
    const fs::path configHome =
        c.configHome && !c.configHome->empty() ? fs::path(expand(*c.configHome)) : fs::path(home) / ".config";
    // The cases share one or two config folders, so what the last case left there, a folder or a
    // pipe included, has to go first.
    fs::remove_all(configHome);
    fs::create_directories(configHome);
    if (c.userDirs && *c.userDirs == kFolder)
      fs::create_directories(configHome / "user-dirs.dirs");
    else if (c.userDirs && *c.userDirs == kFifo)
      ASSERT_EQ(::mkfifo((configHome / "user-dirs.dirs").c_str(), 0600), 0);
    else if (c.userDirs)
      WriteFile(configHome / "user-dirs.dirs", *c.userDirs);
    const std::string context = Show(c.home.value_or("(unset)")) + " " + Show(c.userDirs.value_or("(none)"));
    // The window's, which is Qt's where Qt does not wait.
    const std::string qt = DocumentsLocation().toStdString();
    // The reader is held against the window and the window against the written expectation, so the
    // two cannot pass by being wrong in the same way.
    EXPECT_EQ(Show(cli::DocumentsFolder()), Show(qt)) << context;
    EXPECT_EQ(Show(qt), Show(expand(c.expected))) << context;
  }
}

// The files as Qt's settings store lists them for a user-scope key on Qt's own folders
// (its constructor, from the same calls): the program's and the organisation's file in
// the user's folder, then the program's in each system folder, then the organisation's.
// The probe checks the first against the window's own file name.
std::vector<std::string> QtSettingsFiles() {
  const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/";
  QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  // The list of standard locations begins with the writable one, which is already in `user`; left
  // in, the user's files would appear twice.
  dirs.removeFirst();  // the user's folder
  QStringList files = {user + "ovanta/Brivo.conf", user + "ovanta.conf"};
  // Two loops and not one, so that all program files come before the organisation files. With sys1
  // and sys2 the order is sys1/ovanta/Brivo.conf, sys2/ovanta/Brivo.conf, sys1/ovanta.conf,
  // sys2/ovanta.conf, after the two of the user.
  for (const QString& d : dirs) files << d + "/ovanta/Brivo.conf";
  for (const QString& d : dirs) files << d + "/ovanta.conf";
  std::vector<std::string> out;
  // Relative folders become absolute from the working folder at the time of the call, so the
  // working folder must not change between this and the reader's own list.
  for (const QString& f : files) out.push_back(QFileInfo(f).absoluteFilePath().toStdString());
  return out;
}

TEST_F(SettingsReaderTest, TheFilesAreTheOnesQtLists) {
  const std::string root = TempDir().string();
  struct Case {
    std::optional<std::string> home, configHome, configDirs;  // ~ for the test's folder
  };
  // Covers unset, empty, relative and unclean values, empty parts between colons, bytes that are
  // not UTF-8, and the same folder named twice. There is no expected list: Qt's answer in the same
  // environment is the expectation.
  const Case cases[] = {
      {"~/home", "~/cfg", "~/sys1:~/sys2"},
      {"~/home", std::nullopt, std::nullopt},
      {"~/home/", "", ""},
      {"~/home/./a/../", "rel/cfg", "rel/sys"},
      {"home", std::nullopt, "~/sys1/../sys2/./:~/sys1"},
      {std::nullopt, "~/cfg", ":~/sys1::~/sys2:"},
      {"", "~/cfg/", ":"},
      {"/..", std::nullopt, "/../x/.."},
      {"~/h\xFFome", std::nullopt, "~/s\xC3ys\xE2\x82"},
      {"~/home", "~/cfg", "~/cfg:~/cfg"},
  };
  const auto expand = [&](const std::string& s) {
    std::string out;
    for (const char ch : s) out += ch == '~' ? root : std::string(1, ch);
    return out;
  };
  const ScopedCwd cwd(root);
  for (const Case& c : cases) {
    ScopedEnv env;
    env.Set("HOME", c.home ? std::optional(expand(*c.home)) : std::nullopt);
    env.Set("XDG_CONFIG_HOME", c.configHome ? std::optional(expand(*c.configHome)) : std::nullopt);
    env.Set("XDG_CONFIG_DIRS", c.configDirs ? std::optional(expand(*c.configDirs)) : std::nullopt);
    const std::string context = Show(c.home.value_or("(unset)")) + " " +
                                Show(c.configHome.value_or("(unset)")) + " " +
                                Show(c.configDirs.value_or("(unset)"));
    const std::vector<std::string> qt = QtSettingsFiles(), reader = cli::SettingsFiles();
    // Stops the test on a different length, as the loop below indexes both lists with one counter.
    ASSERT_EQ(reader.size(), qt.size()) << context;
    for (std::size_t i = 0; i < qt.size(); ++i)
      EXPECT_EQ(Show(reader[i]), Show(qt[i])) << context << " #" << i;
  }
}

// The window's user folder is fixed once a process, so each environment is a process of
// its own: the probe, which compares the two views itself.
TEST_F(SettingsReaderTest, TheFileIsFoundFromTheEnvironmentAsTheWindowFindsIt) {
  const fs::path root = TempDir();
  struct Case {
    const char* name;
    // Applied over the defaults set below: a name that is left out keeps its default, and nullopt
    // removes it.
    std::map<std::string, std::optional<std::string>> env;  // ~ for the test's folder
    std::map<std::string, std::string> files;               // relative to the test's folder
    bool open;
    std::string wday;  // the window's WDay line, when open
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME",
       {{"XDG_CONFIG_HOME", "~/cfg"}, {"HOME", "~/home"}},
       {{"cfg/ovanta/Brivo.conf", "WDay=\"cfg\"\n"}, {"home/.config/ovanta/Brivo.conf", "WDay=\"home\"\n"}},
       true,
       "string:cfg"},
      {"HOME without XDG_CONFIG_HOME",
       {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", "~/home"}},
       {{"home/.config/ovanta/Brivo.conf", "WDay=\"home\"\n"}},
       true,
       "string:home"},
      {"an empty XDG_CONFIG_HOME",
       {{"XDG_CONFIG_HOME", ""}, {"HOME", "~/home/./x/..//"}},
       {{"home/.config/ovanta/Brivo.conf", "WDay=\"home\"\n"}},
       true,
       "string:home"},
      {"a relative XDG_CONFIG_HOME is taken from the working folder",
       {{"XDG_CONFIG_HOME", "rel/../cfg"}, {"HOME", "~/home"}},
       {{"cfg/ovanta/Brivo.conf", "WDay=\"relative\"\n"}, {"home/cfg/ovanta/Brivo.conf", "WDay=\"home\"\n"}},
       true,
       "string:relative"},
      {"a relative HOME",
       {{"XDG_CONFIG_HOME", std::nullopt}, {"HOME", "home"}},
       {{"home/.config/ovanta/Brivo.conf", "WDay=\"relative home\"\n"}},
       true,
       "string:relative home"},
      {"no file",
       {{"XDG_CONFIG_HOME", "~/cfg"}, {"HOME", "~/home"}},
       {{"home/.config/ovanta/Brivo.conf", "WDay=\"home\"\n"}, {"cfg/ovanta.conf", "WDay=\"org\"\n"}},
       false,
       ""},
      {"XDG_CONFIG_DIRS in order",
       {{"XDG_CONFIG_HOME", "~/cfg"}, {"XDG_CONFIG_DIRS", "~/sys1:~/sys2"}},
       {{"cfg/ovanta/Brivo.conf", ""},
        {"sys1/ovanta.conf", "WDay=\"sys1 org\"\n"},
        {"sys2/ovanta/Brivo.conf", "WDay=\"sys2\"\n"}},
       true,
       "string:sys2"},
      {"XDG_CONFIG_DIRS with empty, relative and unclean parts",
       {{"XDG_CONFIG_HOME", "~/cfg"}, {"XDG_CONFIG_DIRS", ":~/sys1/../sys0::rel:~/sys2:"}},
       {{"cfg/ovanta/Brivo.conf", ""},
        {"rel/ovanta/Brivo.conf", "WDay=\"rel\"\n"},
        {"sys2/ovanta/Brivo.conf", "WDay=\"sys2\"\n"}},
       true,
       "string:rel"},
      {"unclean XDG_CONFIG_DIRS",
       {{"XDG_CONFIG_HOME", "~/cfg"}, {"XDG_CONFIG_DIRS", "~/sys1/../sys0"}},
       {{"cfg/ovanta/Brivo.conf", ""}, {"sys0/ovanta/Brivo.conf", "WDay=\"sys0\"\n"}},
       true,
       "string:sys0"},
      {"no XDG_CONFIG_DIRS",
       {{"XDG_CONFIG_HOME", "~/cfg"}, {"XDG_CONFIG_DIRS", std::nullopt}},
       {{"cfg/ovanta/Brivo.conf", "WDay=\"cfg\"\n"}},
       true,
       "string:cfg"},
  };
  for (const Case& c : cases) {
    // The same folder name serves every case. That does no harm here because each probe is a new
    // process with nothing kept from before; only the files have to be cleared.
    const fs::path dir = root / "case";
    fs::remove_all(dir);
    const auto expand = [&](const std::string& s) {
      std::string out;
      for (const char ch : s) out += ch == '~' ? dir.string() : std::string(1, ch);
      return QString::fromStdString(out);
    };
    fs::create_directories(dir / "home");
    for (const auto& [file, bytes] : c.files) {
      fs::create_directories((dir / file).parent_path());
      WriteFile(dir / file, bytes);
    }
    // The probe gets the rest of this process's environment unchanged. The three names are then
    // removed, as the fixture has set two of them for its own folders.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) env.remove(name);
    env.insert("HOME", QString::fromStdString((dir / "home").string()));
    // A folder that no case creates, so that settings installed on the machine cannot answer. The
    // case that unsets the variable has WDay in the user's file, which is read first.
    env.insert("XDG_CONFIG_DIRS", QString::fromStdString((dir / "nosys").string()));
    for (const auto& [name, value] : c.env) {
      env.remove(QString::fromStdString(name));
      if (value) env.insert(QString::fromStdString(name), expand(*value));
    }
    QProcess probe;
    probe.setProcessEnvironment(env);
    // Relative paths in a case start from here: "rel/../cfg" finds the cfg folder of the case.
    probe.setWorkingDirectory(QString::fromStdString(dir.string()));
    // Starts the running test program a second time, with the argument that asks for the probe.
    probe.start(QCoreApplication::applicationFilePath(), {kSettingsProbeArgument});
    // Also false when the probe could not be started, so the checks on its output run only for a
    // probe that has finished.
    ASSERT_TRUE(probe.waitForFinished(30000)) << c.name;
    const std::string out = probe.readAllStandardOutput().toStdString();
    const std::string err = probe.readAllStandardError().toStdString();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << c.name;
    // Zero means the probe found both views equal; its output is added to the failure, because the
    // lines that differ are in there.
    EXPECT_EQ(probe.exitCode(), 0) << c.name << "\n" << out << err;
    EXPECT_NE(out.find(std::string("open window=") + (c.open ? "1" : "0") + " "), std::string::npos)
        << c.name << "\n"
        << out;
    if (c.open) {
      // The line feed in front ties the match to the start of a line, and the open line always
      // comes before it. The blank after the value keeps "string:sys2" from matching a longer
      // word.
      EXPECT_NE(out.find("\nWDay window=" + c.wday + " "), std::string::npos) << c.name << "\n" << out;
    }
  }
}

}  // namespace

int SettingsProbeMain() {
  // No SetRegistryFolder here, unlike in the fixture: the window's store has to find its folder
  // from the environment, which is what the probe is for.
  Services services;
  const View window = WindowView(services);
  const View reader = ReaderView(services);
  // Collects the result while the printing goes on, so a difference early on does not hide the
  // lines after it.
  bool same = window.open == reader.open;
  std::printf("open window=%d reader=%d\n", window.open ? 1 : 0, reader.open ? 1 : 0);
  for (std::size_t i = 0; i < std::size(kSettings); ++i) {
    const std::string w = Show(window, i), r = Show(reader, i);
    same = same && w == r;
    std::printf("%s window=%s reader=%s\n", std::string(kSettings[i].name).c_str(), w.c_str(), r.c_str());
  }
  const std::string qt = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
  const std::string documents = cli::DocumentsFolder();
  same = same && qt == documents;
  std::printf("documents window=%s reader=%s\n", Show(qt).c_str(), Show(documents).c_str());
  // The first file of the reader's list is the user's own, the one the window writes, so the two
  // paths have to be equal even when no file exists yet.
  const std::string file = RegistryLocation(services).toStdString(),
                    readerFile = cli::SettingsFiles().front();
  same = same && file == readerFile;
  std::printf("file window=%s reader=%s\n", Show(file).c_str(), Show(readerFile).c_str());
  // Standard output is a pipe when the test starts the probe, and so is buffered; flushing here
  // gets the lines out however the process ends after this.
  std::fflush(stdout);
  return same ? 0 : 1;
}

}  // namespace brivo::testing
