// SPDX-License-Identifier: MIT
// kill -9 at random moments of a process that saves the log in a loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "core/log/logfile.h"
#include "core/model/session.h"
#include "reliability/process.h"
#include "reliability/twologs.h"
#include "support/fakes.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;
using reliability::Child;
using reliability::FillLog;

// The plain build makes the thousand kills; a sanitized helper starts ten times slower and
// tests the same save, so the sanitizer run makes fewer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDefaultKills = 250;
#else
constexpr int kDefaultKills = 1000;
#endif

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

class CrashTest : public testing::CoreTest {
 protected:
  // The bytes a save of log version v writes.
  std::string Version(int v) {
    FillLog(s, v);
    const fs::path p = TempDir() / "reference.txt";
    EXPECT_TRUE(SaveLogFile(s, p.string(), false));
    return ReadFile(p);
  }

  static std::vector<std::string> Others(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename() != "log.txt") names.push_back(e.path().filename().string());
    return names;
  }
};

// The child alternates the two versions with the real save. Whenever it is killed the log
// is one whole version; a temporary file of the killed save may stay, but the next save
// that succeeds removes it, so at most the current one is ever there.
TEST_F(CrashTest, KillNineDuringSavesLeavesOneWholeVersion) {
  const int kills = EnvInt("BRIVO_KILLS", kDefaultKills);
  const std::string versions[2] = {Version(0), Version(1)};
  ASSERT_NE(versions[0], versions[1]);
  const fs::path folder = TempDir() / "logs";
  fs::create_directories(folder);
  const fs::path target = folder / "log.txt";
  WriteFile(target, versions[0]);

  // Spread the kills from the child's start to its third save, so they land in every step
  // of the first save and of later ones.
  std::chrono::microseconds span;
  {
    Child child;
    ASSERT_TRUE(child.Start({BRIVO_SAVELOOP, "loop", target.string()}));
    ASSERT_EQ(child.ReadByte(), 'R');
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(child.ReadByte(), 'S');
    span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  WriteFile(target, versions[0]);

  std::mt19937 random(static_cast<unsigned>(EnvInt("BRIVO_KILL_SEED", 20240619)));
  std::uniform_int_distribution<long long> delay(0, span.count());
  int found[2] = {0, 0}, midSave = 0, saves = 0;
  for (int k = 0; k < kills; ++k) {
    Child child;
    ASSERT_TRUE(child.Start({BRIVO_SAVELOOP, "loop", target.string()}));
    ASSERT_EQ(child.ReadByte(), 'R') << "kill " << k;
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    child.Kill();
    const std::string done = child.Drain();
    saves += static_cast<int>(done.size());

    const std::string now = ReadFile(target);
    const int v = now == versions[0] ? 0 : now == versions[1] ? 1 : -1;
    ASSERT_NE(v, -1) << "kill " << k << " left " << now.size() << " bytes matching neither version";
    ++found[v];
    const std::vector<std::string> others = Others(folder);
    if (!done.empty()) {
      ASSERT_LE(others.size(), 1u) << "kill " << k << ": temporary files of earlier saves were not removed";
    }
    midSave += others.empty() ? 0 : 1;
  }

  FillLog(s, 0);
  ASSERT_TRUE(SaveLogFile(s, target.string(), false));
  EXPECT_EQ(Others(folder), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(target), versions[0]);
  std::printf(
      "%d kills: %d left version 0, %d version 1, %d during a save (a temporary file left); "
      "%d saves completed; kills 0 to %lld us after the start\n",
      kills, found[0], found[1], midSave, saves, static_cast<long long>(span.count()));
  // Kills that never hit a save would prove nothing.
  EXPECT_GT(midSave, kills / 20);
  EXPECT_GT(found[1], 0);
}

}  // namespace
}  // namespace brivo
