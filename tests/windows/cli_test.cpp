// SPDX-License-Identifier: MIT
// brivo-cli on Windows: the window's settings read from the registry key the window's
// settings store uses, and file names outside the ANSI code page in its arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/model/session.h"
#include "core/settings.h"
#include "windows/process.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using testing::ChildProcess;
using testing::Wide;

constexpr const wchar_t* kKey = L"Software\\ovanta\\Brivo";
constexpr const wchar_t* kDefaults = L"Software\\ovanta\\OrganizationDefaults";

const std::string kLog =
    "2024-06-05\tSwim\t0\tsport\r\n"
    "2024-06-12\tRun\t3\tsport\r\n";

struct Value {
  const wchar_t* key;
  std::wstring name;
  DWORD type;
  std::wstring text;  // REG_SZ
  DWORD number = 0;   // REG_DWORD
};

class CliRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ovanta");
    folder = fs::temp_directory_path() / fs::path(u8"brivo-cli-Ärger-日本-");
    folder += std::to_wstring(GetCurrentProcessId());
    fs::create_directories(folder);
    log = folder / u8"Übersicht 😀.txt";
    std::ofstream(log, std::ios::binary) << kLog;
  }
  void TearDown() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\ovanta");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  static void Set(const Value& v) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, v.key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto* data = v.type == REG_DWORD ? reinterpret_cast<const BYTE*>(&v.number)
                                           : reinterpret_cast<const BYTE*>(v.text.c_str());
    const DWORD size = v.type == REG_DWORD ? sizeof v.number : (v.text.size() + 1) * sizeof(wchar_t);
    EXPECT_EQ(RegSetValueExW(key, v.name.c_str(), 0, v.type, data, size), ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // Every value, as the window stores them at its exit (the defaults), but for those in
  // `except`; a key with a value missing is read as no key at all.
  static void SetAllBut(const std::vector<std::string>& except) {
    const Session defaults;
    for (const Setting& v : kSettings) {
      if (std::find(except.begin(), except.end(), v.name) != except.end()) continue;
      const std::wstring name = Wide(std::string(v.name));
      if (v.type == SettingType::String) {
        Set({kKey, name, REG_SZ, Wide(v.name == "OpenFile" ? "Brivo.txt" : StoredText(defaults, v))});
      } else {
        const std::uint32_t n = StoredNumber(defaults, v);
        Set({kKey, name, REG_DWORD, L"", InSettingRange(v, n) ? n : static_cast<std::uint32_t>(v.low)});
      }
    }
  }
  std::wstring LogPath() const { return log.wstring(); }

  // brivo-cli's output and exit status.
  static std::pair<std::string, int> Run(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--now", "2024-06-20T12:00"};
    all.insert(all.end(), args.begin(), args.end());
    ChildProcess cli(BRIVO_CLI, all);
    EXPECT_TRUE(cli.started());
    cli.CloseInput();
    std::string out = cli.ReadAll();
    return {out, cli.Wait()};
  }

  fs::path folder;
  fs::path log;
};

// The log the window last used (its "OpenFile") and its weekday names.
TEST_F(CliRegistryTest, ReadsTheWindowsKey) {
  SetAllBut({"OpenFile", "WDay"});
  Set({kKey, L"OpenFile", REG_SZ, LogPath()});
  Set({kKey, L"WDay", REG_SZ, L"SoMoDiMiDoFrSa"});
  const auto [out, status] = Run({"list"});
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Swim"), std::string::npos) << out;
  EXPECT_NE(out.find("06/05Mi"), std::string::npos) << out;
}

// As Qt's settings store reads them: the organisation's defaults behind the program's key,
// a value of the wrong type as missing (not looked up behind), a leading "@@" as one '@'.
TEST_F(CliRegistryTest, FallsBackAsTheWindowDoes) {
  SetAllBut({"OpenFile", "WDay"});
  Set({kKey, L"OpenFile", REG_SZ, LogPath()});
  Set({kDefaults, L"WDay", REG_SZ, L"SoMoDiMiDoFrSa"});
  auto [out, status] = Run({"list"});
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("06/05Mi"), std::string::npos) << out;

  // The whole key counts as missing then: the default log, which is not there.
  Set({kKey, L"WDay", REG_DWORD, L"", 7});
  std::tie(out, status) = Run({"list"});
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Documents/Brivo.txt"), std::string::npos) << out;

  Set({kKey, L"WDay", REG_SZ, L"@@a@b@c@d@e@f@g"});
  std::tie(out, status) = Run({"list"});
  EXPECT_NE(out.find("06/05@d"), std::string::npos) << out;
}

// --file takes any name, whatever the ANSI code page.
TEST_F(CliRegistryTest, FileArgumentTakesAnyName) {
  const std::u8string path = log.u8string();
  const auto [out, status] = Run({"--file", std::string(path.begin(), path.end()), "list"});
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Run"), std::string::npos) << out;
}

}  // namespace
}  // namespace brivo
