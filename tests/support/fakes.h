// SPDX-License-Identifier: MIT
// In-memory stand-ins for the core's platform hooks, and a fixture that gives each test a
// fresh session on them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/base/platform.h"
#include "core/model/session.h"

namespace brivo::testing {

// A settings key in memory. `exists` is false until created.
struct MemoryKey {
  bool exists = false;
  bool failCreate = false;  // regCreate fails, as when the key cannot be opened for writing
  std::map<std::string, RegValue, std::less<>> values;
  std::vector<std::string> writes;  // names in the order they were written
  std::vector<std::string> reads;   // names in the order they were queried
  void SetNumber(const std::string& name, std::uint32_t v);
  void SetString(const std::string& name, const std::string& v);
};

// Fills platform with the fakes (nothing else set); they refer to the objects passed in.
void InstallFakes(Platform& platform, MemoryKey& key, const SystemTime& now);

SystemTime MakeTime(int year, int month, int day, int hour = 12, int minute = 0);

// A value of the settings key, as the registry types it.
RegValue RegNumber(std::uint32_t n);
RegValue RegString(std::string text);

// The newest backup of the log at path (in the state folder), or an empty path when none.
std::filesystem::path NewestBackup(const std::filesystem::path& log);

// A fresh session and fresh hooks before each test; fixed clock 2024-06-19 12:00.
// The session runs on `hooks`: `platform` (the fakes) unless a fixture points it elsewhere
// before calling SetUp's FreshSession again.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Changes the fixed clock and refreshes the session's today.
  void SetNow(const SystemTime& t);
  // A fresh folder for the test's files, removed afterwards.
  std::filesystem::path TempDir();
  static std::string ReadFile(const std::filesystem::path& p);
  // The source tree's tests/data, which CTest names in BRIVO_TEST_DATA; fails the test
  // (and answers an empty path) when run without it.
  static std::filesystem::path TestData();
  static void WriteFile(const std::filesystem::path& p, const std::string& bytes);

  // A new session on hooks.
  Session NewSession() const;
  // s = a new session on hooks, its today read.
  void FreshSession();

  Session s;  // the open log of the test
  Platform platform;
  Platform* hooks = &platform;
  MemoryKey key;
  SystemTime now;

 private:
  std::filesystem::path tempDir_;
};

}  // namespace brivo::testing
