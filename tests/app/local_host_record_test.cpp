// host.rec through the store: a damaged or truncated file never loads as a wrong best score, a
// file of the older plain format is migrated once without losing it, and a copy of the program
// that does not hold the save folder writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/key_value_store.h"
#include "host/local_host.h"
#include "tests/harness/harness.h"

namespace tl::test {
namespace {

class LocalHostRecord : public ::testing::Test {
 protected:
  std::string path(const char* name = LocalHost::kRecordFileName) const {
    return harness.saveDir() + "/" + name;
  }
  std::string read(const std::string& file) const {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void write(const std::string& file, const std::string& bytes) const {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  testing::Harness harness{nullptr};
};

// Every cut of the file loads the score it held or the one before it (from the backup).
TEST_F(LocalHostRecord, ATruncatedRecordNeverLoadsAWrongBestScore) {
  {
    LocalHost host(harness.saveDir());
    host.callJavaLeaderBoardSubmitScore(1234);
    host.callJavaLeaderBoardSubmitScore(4321);
  }
  const std::string whole = read(path());
  ASSERT_EQ(whole.rfind("tidelark-host 1\n", 0), 0u) << whole;
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    write(path(), whole.substr(0, cut));
    LocalHost host(harness.saveDir());
    EXPECT_EQ(host.bestScore(), 1234) << "cut at " << cut << " of " << whole.size();
  }
  write(path(), whole);
  EXPECT_EQ(LocalHost(harness.saveDir()).bestScore(), 4321);
}

TEST_F(LocalHostRecord, TodaysPlainFileIsMigratedOnceKeepingTheBestScore) {
  write(path(), "LEADERBOARD 4321\nACHIEVEMENT1 1\nACHIEVEMENT3 7\n");
  harness.takeLog();
  {
    LocalHost host(harness.saveDir());
    EXPECT_EQ(host.bestScore(), 4321);
    EXPECT_TRUE(host.achievementUnlocked(1));
    EXPECT_EQ(host.achievementProgress(3), 7);
  }
  EXPECT_EQ(harness.logCount("rewritten with a checksum (best score 4321 kept)"), 1);
  engine::KeyValueStore::Entries entries;
  ASSERT_TRUE(engine::KeyValueStore::parse(read(path()), "tidelark-host", &entries, nullptr))
      << read(path());
  EXPECT_EQ(entries.at("LEADERBOARD").value, 4321);

  harness.takeLog();
  LocalHost again(harness.saveDir());
  EXPECT_EQ(again.bestScore(), 4321);
  EXPECT_EQ(again.achievementProgress(3), 7);
  EXPECT_EQ(harness.logCount("rewritten"), 0) << "migrated once only";

  write(path(), read(path()).substr(0, 20));  // cut right after the migration
  EXPECT_EQ(LocalHost(harness.saveDir()).bestScore(), 4321) << "the backup holds it too";
}

TEST_F(LocalHostRecord, HostileValuesAreBroughtIntoRange) {
  {
    LocalHost host(harness.saveDir());
    host.store().setIntegerForKey("LEADERBOARD", -50);
    host.store().setIntegerForKey("ACHIEVEMENT3", 9999);
    host.store().setIntegerForKey("ACHIEVEMENT2", -1);
    ASSERT_TRUE(host.store().flush());
  }
  LocalHost host(harness.saveDir());
  EXPECT_EQ(host.bestScore(), 0);
  EXPECT_EQ(host.achievementProgress(3), 50);
  EXPECT_EQ(host.achievementProgress(2), 0);
}

TEST_F(LocalHostRecord, ACopyWithoutTheFolderLockWritesNothing) {
  engine::FolderLock mine(harness.saveDir(), "save.lock"), theirs(harness.saveDir(), "save.lock");
  ASSERT_EQ(mine.acquire(), engine::SaveLock::State::Held);
  theirs.acquire();
  write(path(), "LEADERBOARD 10\n");  // even a migration waits for the holder
  const std::string before = read(path());
  LocalHost host(harness.saveDir(), LocalHost::StoreMode::Cancel, &theirs);
  EXPECT_EQ(host.bestScore(), 10);
  host.callJavaLeaderBoardSubmitScore(999);
  EXPECT_EQ(host.bestScore(), 999) << "it still plays";
  EXPECT_EQ(read(path()), before);
}

}  // namespace
}  // namespace tl::test
