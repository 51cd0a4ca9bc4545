// SPDX-License-Identifier: MIT
// A power-loss model of the save: its file calls are recorded through the file layer and
// replayed on a model disk that may lose, at any moment, whatever was not flushed yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "core/file/safefile_hooks.h"
#include "core/log/logfile.h"
#include "core/model/session.h"
#include "reliability/twologs.h"
#include "support/fakes.h"

namespace brivo {
namespace {

namespace fs = std::filesystem;

struct Call {
  SafeFileStep step;
  std::string path;
  std::string bytes;
};

const char* StepName(SafeFileStep s) {
  switch (s) {
    case SafeFileStep::Create: return "create";
    case SafeFileStep::Write: return "write";
    case SafeFileStep::Sync: return "flush";
    case SafeFileStep::Permissions: return "mode";
    case SafeFileStep::Attributes: return "attribute";
    case SafeFileStep::Close: return "close";
    case SafeFileStep::Rename: return "rename";
    case SafeFileStep::SyncFolder: return "folder flush";
  }
  return "?";
}

// The disk after a power loss: a file keeps what was flushed and may keep all or part of
// what was written since; the folder keeps its state at its last flush plus any first
// part of the changes made since (a journal applies them in order).
class ModelDisk {
 public:
  ModelDisk(const std::string& target, const std::optional<std::string>& old) {
    if (old) {
      files_.push_back({*old, *old});
      names_[target] = 0;
    }
    flushedNames_ = names_;
  }

  void Apply(const Call& c) {
    switch (c.step) {
      case SafeFileStep::Create:
        files_.push_back({});
        names_[c.path] = static_cast<int>(files_.size()) - 1;
        changes_.push_back({c, names_[c.path]});
        break;
      case SafeFileStep::Write: files_.at(names_.at(c.path)).written += c.bytes; break;
      case SafeFileStep::Sync: {
        File& f = files_.at(names_.at(c.path));
        f.flushed = f.written;
        break;
      }
      case SafeFileStep::Rename: {
        const int file = names_.at(c.bytes);
        names_.erase(c.bytes);
        names_[c.path] = file;
        changes_.push_back({c, file});
        break;
      }
      case SafeFileStep::SyncFolder:
        flushedNames_ = names_;
        changes_.clear();
        break;
      case SafeFileStep::Permissions:
      case SafeFileStep::Attributes:
      case SafeFileStep::Close: break;
    }
  }

  // Every contents the target may have after a power loss now; nullopt: no such file.
  std::vector<std::optional<std::string>> Possible(const std::string& target) const {
    std::vector<std::optional<std::string>> out;
    for (std::size_t kept = 0; kept <= changes_.size(); ++kept) {
      std::map<std::string, int> names = flushedNames_;
      for (std::size_t i = 0; i < kept; ++i) {
        const Call& c = changes_[i].call;
        if (c.step == SafeFileStep::Rename) names.erase(c.bytes);
        names[c.path] = changes_[i].file;
      }
      const auto it = names.find(target);
      if (it == names.end()) {
        out.push_back(std::nullopt);
        continue;
      }
      const File& f = files_.at(it->second);
      out.push_back(f.flushed);
      out.push_back(f.written);
      out.push_back(f.written.substr(0, f.flushed.size() + (f.written.size() - f.flushed.size()) / 2));
    }
    return out;
  }

 private:
  struct File {
    std::string flushed, written;
  };
  std::vector<File> files_;
  std::map<std::string, int> names_, flushedNames_;
  struct Change {
    Call call;
    int file;  // the file the name is given to
  };
  std::vector<Change> changes_;  // folder changes since the folder's last flush
};

// Descriptions of every power loss, after any prefix of the calls, that leaves the target
// other than the old or the new file; after the last call only the new one counts, since
// the save has reported success by then.
std::vector<std::string> Losses(const std::vector<Call>& calls, const std::string& target,
                                const std::optional<std::string>& old, const std::string& now,
                                std::size_t* states = nullptr) {
  std::vector<std::string> losses;
  ModelDisk disk(target, old);
  for (std::size_t n = 0; n <= calls.size(); ++n) {
    if (n > 0) disk.Apply(calls[n - 1]);
    const bool done = n == calls.size();
    for (const std::optional<std::string>& content : disk.Possible(target)) {
      if (states) ++*states;
      if (content == now || (!done && content == old)) continue;
      losses.push_back(
          std::string(done ? "after the save reported success" : "power lost after call ") +
          (done ? "" : std::to_string(n) + (n ? std::string(" (") + StepName(calls[n - 1].step) + ")" : "")) +
          ": the log " + (content ? "holds " + std::to_string(content->size()) + " bytes" : "is gone"));
      break;
    }
  }
  return losses;
}

std::vector<Call> Without(std::vector<Call> calls, SafeFileStep step) {
  std::erase_if(calls, [step](const Call& c) { return c.step == step; });
  return calls;
}

struct PowerCase {
  const char* name;
  bool oldFile;
  std::size_t writeLimit;  // bytes one write may take, to record many writes
};

void PrintTo(const PowerCase& c, std::ostream* os) { *os << c.name; }

class PowerLossTest : public testing::CoreTest, public ::testing::WithParamInterface<PowerCase> {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    target = (TempDir() / "log.txt").string();
    if (GetParam().oldFile) {
      reliability::FillLog(s, 0);
      ASSERT_TRUE(SaveLogFile(s, target, false));
      old = ReadFile(target);
    }
    reliability::FillLog(s, 1);
    const std::size_t limit = GetParam().writeLimit;
    safeFileFault = [limit](SafeFileStep) {
      SafeFileFault f;
      f.writeLimit = limit;
      return f;
    };
    safeFileTrace = [this](const SafeFileCall& c) {
      calls.push_back({c.step, std::string(c.path), std::string(c.bytes)});
    };
    ASSERT_TRUE(SaveLogFile(s, target, false));
    safeFileTrace = nullptr;
    safeFileFault = nullptr;
    now = ReadFile(target);
  }
  void TearDown() override {
    safeFileTrace = nullptr;
    safeFileFault = nullptr;
    CoreTest::TearDown();
  }

  std::string target;
  std::optional<std::string> old;
  std::string now;
  std::vector<Call> calls;
};

TEST_P(PowerLossTest, EveryMomentOfTheSaveLeavesTheOldOrTheNewFile) {
  ASSERT_GE(calls.size(), 6u);
  EXPECT_EQ(calls.front().step, SafeFileStep::Create);
  EXPECT_EQ(fs::path(calls.front().path).parent_path(), fs::path(target).parent_path());
  EXPECT_EQ(calls.back().step, SafeFileStep::SyncFolder);
  std::size_t states = 0;
  EXPECT_EQ(Losses(calls, target, old, now, &states), std::vector<std::string>{});
  std::printf("%zu file calls, %zu disk states after a power loss, none lost the log\n", calls.size(),
              states);
}

// The model itself: the same save without the flush of the file before the rename, or
// reporting success before the folder is flushed, loses the log.
TEST_P(PowerLossTest, ModelCatchesAMissingFlush) {
  const std::vector<std::string> noFileFlush = Losses(Without(calls, SafeFileStep::Sync), target, old, now);
  ASSERT_FALSE(noFileFlush.empty());
  EXPECT_NE(noFileFlush.front().find("(rename)"), std::string::npos) << noFileFlush.front();
  const std::vector<std::string> noFolderFlush =
      Losses(Without(calls, SafeFileStep::SyncFolder), target, old, now);
  ASSERT_EQ(noFolderFlush.size(), 1u);
  EXPECT_NE(noFolderFlush.front().find("after the save reported success"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Saves, PowerLossTest,
                         ::testing::Values(PowerCase{"OverTheOldFile", true, SIZE_MAX},
                                           PowerCase{"OverTheOldFileInSmallWrites", true, 4096},
                                           PowerCase{"NewFile", false, SIZE_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brivo
