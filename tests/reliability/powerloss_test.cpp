// SPDX-License-Identifier: MIT
// A power-loss model of the save and of the append: their file calls are recorded through
// the file layer and replayed on a model disk that may lose, at any moment, whatever was
// not flushed yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "core/file/fileaccess.h"
#include "core/file/safefile_hooks.h"
#include "core/log/logfile.h"
#include "core/model/changes.h"
#include "core/model/session.h"
#include "core/views.h"
#include "reliability/twologs.h"
#include "support/fakes.h"
#include "support/savedlog.h"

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
    case SafeFileStep::SwapBack: return "swap back";
    case SafeFileStep::SyncFolder: return "folder flush";
  }
  return "?";
}

// The disk after a power loss: a file keeps what was flushed and may keep all or part of
// what was written since; the folder keeps its state at its last flush plus any first
// part of the changes made since (a journal applies them in order). A disk that orders
// data before sizes (ext4's default, XFS, btrfs) keeps no part of what was written past a
// file's flushed end: all of it or none.
class ModelDisk {
 public:
  ModelDisk(const std::string& target, const std::optional<std::string>& old, bool partTails = true)
      : partTails_(partTails) {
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
      case SafeFileStep::SwapBack:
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
      if (partTails_ || !f.written.starts_with(f.flushed))
        out.push_back(f.written.substr(0, f.flushed.size() + (f.written.size() - f.flushed.size()) / 2));
    }
    return out;
  }

 private:
  struct File {
    std::string flushed, written;
  };
  bool partTails_;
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

// The append of an add that sorts last: its calls replayed on both kinds of disk, each
// state the disk may be left in read back by the real loader, with the lock file's note as
// the append left it at that moment, or without it (the runtime folder that holds the
// lock file does not outlive a power loss).
class AppendPowerLossTest : public testing::SavedLogTest {
 protected:
  void SetUp() override {
    SavedLogTest::SetUp();
    LoadBytes(
        "2024-03-01\tDentist\t80\tHealth\r\n"
        "2024-03-05\tSwim\t1\tsport\r\n");
    old = Saved();
    // The note as the append left it when each call was made.
    notes.push_back(Note());
    safeFileTrace = [this](const SafeFileCall& c) {
      calls.push_back({c.step, std::string(c.path), std::string(c.bytes)});
      notes.push_back(Note());
    };
    Change c;
    AddEntry(s, testing::Draft(20240320, "Last", {"sport"}), &c);
    ASSERT_TRUE(RefreshAfterEntryChange(s, c).saved);
    safeFileTrace = nullptr;
    now = Saved();
  }
  std::string Note() {
    std::string note;
    PeekLockNote(Log().string(), note);
    return note;
  }
  // Descriptions of the states read back as other than the old or the new file.
  std::vector<std::string> Losses(bool partTails, bool noteKept) {
    std::vector<std::string> losses;
    ModelDisk disk(Log().string(), old, partTails);
    for (std::size_t n = 0; n <= calls.size(); ++n) {
      if (n > 0) disk.Apply(calls[n - 1]);
      for (const std::optional<std::string>& content : disk.Possible(Log().string())) {
        if (!content) {
          losses.push_back("after call " + std::to_string(n) + ": the log is gone");
          continue;
        }
        WriteFile(Log(), *content);  // in place: the note names the file by its inode
        LogLock lock;
        EXPECT_TRUE(LockLog(lock, Log().string()));
        EXPECT_TRUE(WriteLockNote(lock, noteKept ? notes[n] : std::string()));
        UnlockLog(lock);
        Session read;
        const std::string got = LoadLogFile(read, Log().string()) ? LogBytes(read) : "(no load)";
        if (got != now && (n == calls.size() || got != old))
          losses.push_back("after call " + std::to_string(n) + ": " + std::to_string(got.size()) + " bytes");
      }
    }
    return losses;
  }

  std::string old, now;
  std::vector<Call> calls;
  std::vector<std::string> notes;
};

TEST_F(AppendPowerLossTest, EveryMomentOfTheAppendReadsAsTheOldOrTheNewFile) {
  ASSERT_EQ(calls.size(), 2u);  // in place: no temporary file, no rename
  EXPECT_EQ(calls[0].step, SafeFileStep::Write);
  EXPECT_EQ(calls[0].path, Log().string());
  EXPECT_EQ(calls[1].step, SafeFileStep::Sync);
  EXPECT_EQ(now, old + "2024-03-20\tLast\t7\tsport\r\n");
  // Part of the new line on disk is cut off by the reader while the note of the append is
  // there; a disk that orders data before sizes leaves no part of it.
  EXPECT_EQ(Losses(true, true), std::vector<std::string>{});
  EXPECT_EQ(Losses(false, true), std::vector<std::string>{});
  EXPECT_EQ(Losses(false, false), std::vector<std::string>{});
}

// The model itself: a disk that may keep part of the line, read without the note, shows it.
TEST_F(AppendPowerLossTest, ModelCatchesAPartLineWithoutTheNote) {
  const std::vector<std::string> losses = Losses(true, false);
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_NE(losses.front().find("after call 1"), std::string::npos) << losses.front();
}

}  // namespace
}  // namespace brivo
