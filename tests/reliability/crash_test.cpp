// SPDX-License-Identifier: MIT
// kill -9 at random moments of a process that saves the log in a loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "core/file/fileaccess.h"
#include "core/log/logfile.h"
#include "core/log/lognote.h"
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

// The child appends entries that sort last, a save each, as the window saves an add.
// Whenever it is killed, what a load reads and what the next writer leaves (it first cuts
// off what a killed append left) is the first file plus whole lines of the child's, in
// order, with every save the child reported done.
TEST_F(CrashTest, KillNineDuringAppendsLeavesWholeLines) {
  const int kills = EnvInt("BRIVO_KILLS", kDefaultKills) / 4;
  const std::string first = "2024-03-01\tA\t1\r\n2024-03-02\tB\t2\r\n2024-03-03\tC\t3\r\n";
  const auto expected = [&first](std::size_t lines) {
    std::string bytes = first;
    for (std::size_t n = 3; n < lines; ++n) bytes += "2024-03-10\tline " + std::to_string(n) + "\t0\r\n";
    return bytes;
  };
  const auto lineCount = [](const std::string& bytes) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  };
  const fs::path folder = TempDir() / "logs";
  fs::create_directories(folder);
  const fs::path target = folder / "log.txt";
  WriteFile(target, first);

  std::chrono::microseconds span;
  {
    Child child;
    ASSERT_TRUE(child.Start({BRIVO_SAVELOOP, "append", target.string()}));
    ASSERT_EQ(child.ReadByte(), 'R');
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(child.ReadByte(), 'S');
    span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  WriteFile(target, first);
  const fs::path lockFile = folder / ".log.txt.lock";
  fs::remove(lockFile);

  std::mt19937 random(static_cast<unsigned>(EnvInt("BRIVO_KILL_SEED", 20240619)));
  std::uniform_int_distribution<long long> delay(0, span.count());
  std::size_t lines = 3;
  int cut = 0, saves = 0;
  for (int k = 0; k < kills; ++k) {
    Child child;
    ASSERT_TRUE(child.Start({BRIVO_SAVELOOP, "append", target.string()}));
    ASSERT_EQ(child.ReadByte(), 'R') << "kill " << k;
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    child.Kill();
    const std::size_t done = child.Drain().size();
    saves += static_cast<int>(done);

    const std::string left = ReadFile(target);
    Session read;
    ASSERT_TRUE(LoadLogFile(read, target.string()));
    ASSERT_EQ(LogBytes(read), expected(read.EntryList.size())) << "kill " << k;
    {
      LogLock lock;
      ASSERT_TRUE(LockLog(lock, target.string()));
      ASSERT_EQ(RepairTornAppend(lock, target.string()), 0);
    }
    const std::string now = ReadFile(target);
    const std::size_t n = lineCount(now);
    ASSERT_EQ(now, expected(n)) << "kill " << k << " left " << now.size() << " bytes";
    ASSERT_EQ(n, read.EntryList.size()) << "kill " << k;
    ASSERT_GE(n, lines + done) << "kill " << k << ": a save the child reported is not in the file";
    lines = n;
    cut += left != now ? 1 : 0;
  }
  std::printf("%d kills: %zu lines appended by %d saves reported done, %d kills cut an append short\n", kills,
              lines - 3, saves, cut);
  EXPECT_GT(saves, kills);
}

}  // namespace
}  // namespace brivo
