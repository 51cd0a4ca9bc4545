// SPDX-License-Identifier: MIT
#include "support/fakes.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "core/base/calendar.h"
#include "core/log/backups.h"
#include "core/model/session.h"
#include "core/settings.h"

namespace brivo::testing {

// Takes the front of ListBackups without comparing anything, so the answer depends on that list
// being ordered newest first.
std::filesystem::path NewestBackup(const std::filesystem::path& log) {
  const std::vector<Backup> all = ListBackups(log.string());
  return all.empty() ? std::filesystem::path() : std::filesystem::path(all.front().path);
}

// Stores a whole new RegValue, so a name that held a string changes kind and keeps none of its old
// text. It touches neither writes nor exists, which lets a test seed values without their counting
// as writes.
void MemoryKey::SetNumber(const std::string& name, std::uint32_t v) {
  RegValue r;
  r.kind = RegValue::Kind::Number;
  r.number = v;
  values[name] = r;
}

void MemoryKey::SetString(const std::string& name, const std::string& v) {
  RegValue r;
  r.kind = RegValue::Kind::String;
  r.text = v;
  values[name] = r;
}

// The hooks capture key and now by reference, so both must outlive the platform's use. Clearing
// platform first drops hooks left from an earlier setup.
void InstallFakes(Platform& platform, MemoryKey& key, const SystemTime& now) {
  platform = Platform{};
  platform.localTime = [&now] { return now; };
  platform.regOpen = [&key] { return key.exists; };
  platform.regCreate = [&key] {
    if (key.failCreate) return false;
    key.exists = true;
    return true;
  };
  // The name is noted before the lookup, so queries for absent values are recorded too; those
  // answer a default RegValue.
  platform.regQuery = [&key](std::string_view name) {
    key.reads.emplace_back(name);
    auto it = key.values.find(name);
    return it == key.values.end() ? RegValue{} : it->second;
  };
  platform.regSetNumber = [&key](std::string_view name, std::uint32_t v) {
    key.writes.emplace_back(name);
    key.SetNumber(std::string(name), v);
  };
  platform.regSetString = [&key](std::string_view name, std::string_view v) {
    key.writes.emplace_back(name);
    key.SetString(std::string(name), std::string(v));
  };
  platform.regClose = [] {};
  platform.regDeleteKey = [&key] {
    // Read before the key is cleared, so a second delete answers false. The reads and writes lists
    // survive the deletion.
    const bool had = key.exists;
    key.exists = false;
    key.values.clear();
    return had;
  };
}

RegValue RegNumber(std::uint32_t n) {
  RegValue v;
  v.kind = RegValue::Kind::Number;
  v.number = n;
  return v;
}

RegValue RegString(std::string text) {
  RegValue v;
  v.kind = RegValue::Kind::String;
  v.text = std::move(text);
  return v;
}

SystemTime MakeTime(int year, int month, int day, int hour, int minute) {
  SystemTime t;
  t.year = static_cast<std::uint16_t>(year);
  t.month = static_cast<std::uint16_t>(month);
  t.day = static_cast<std::uint16_t>(day);
  // The weekday is derived, so it cannot disagree with the date: 2024, 6, 19 becomes the key
  // 20240619, then a day number, then Wednesday.
  t.dayOfWeek = static_cast<std::uint16_t>(WeekdayOf(DayNumberOfKey(MakeDateKey(year, month, day))));
  t.hour = static_cast<std::uint16_t>(hour);
  t.minute = static_cast<std::uint16_t>(minute);
  return t;
}

void CoreTest::SetUp() {
  key = MemoryKey{};
  now = MakeTime(2024, 6, 19, 12, 0);
  InstallFakes(platform, key, now);
  // Comes last because RefreshToday needs the clock hook and the time set above.
  FreshSession();
}

Session CoreTest::NewSession() const {
  Session fresh;
  fresh.platform = hooks;
  return fresh;
}

void CoreTest::FreshSession() {
  s = NewSession();
  s.RefreshToday();
}

void CoreTest::TearDown() {
  platform = Platform{};
  if (!tempDir_.empty()) {
    std::error_code ec;
    // Folders a test made read-only must be writable again to be removed.
    for (auto& e : std::filesystem::recursive_directory_iterator(tempDir_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    // The loop visits only what lies below the folder, so the folder itself needs its own call.
    std::filesystem::permissions(tempDir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(tempDir_, ec);
  }
}

void CoreTest::SetNow(const SystemTime& t) {
  // Assigned in place, since the clock hook refers to this very object.
  now = t;
  s.RefreshToday();
}

std::filesystem::path CoreTest::TempDir() {
  // Created on first use; later calls in the same test get the same folder.
  if (tempDir_.empty()) {
    std::random_device rd;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("brivo-") + (info ? info->name() : "test") + "-" + std::to_string(rd());
    // Parameterized test names contain a slash, which would nest folders: Adds/0 gives
    // brivo-Adds_0- and the random number.
    for (char& c : name)
      if (c == '/') c = '_';
    tempDir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(tempDir_);
  }
  return tempDir_;
}

std::string CoreTest::ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened reads as an empty string, the same as an empty file.
  s << in.rdbuf();
  return s.str();
}

std::filesystem::path CoreTest::TestData() {
  const char* dir = std::getenv("BRIVO_TEST_DATA");
  // An empty variable counts as unset. The failure is not fatal, so the test goes on with the
  // empty path.
  if (dir == nullptr || *dir == '\0') {
    ADD_FAILURE() << "BRIVO_TEST_DATA is not set: run the tests through ctest";
    return {};
  }
  return dir;
}

void CoreTest::WriteFile(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace brivo::testing
