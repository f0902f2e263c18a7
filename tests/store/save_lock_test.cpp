// One writer per save folder: the lock file's flock belongs to one open file, so two holders
// conflict even inside one process, and a store whose folder another holder has never writes.
#include "engine/core/save_lock.h"

#include <gtest/gtest.h>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using State = SaveLock::State;
using test::anyLineHas;
using test::joinLines;

TEST(FolderLock, TheSecondHolderOfAFolderIsRefusedUntilTheFirstLetsGo) {
  test::ScratchDir dir, other;
  FolderLock first(dir.path(), "save.lock"), second(dir.path(), "save.lock");
  FolderLock elsewhere(other.path(), "save.lock");
  EXPECT_EQ(first.acquire(), State::Held);
  EXPECT_EQ(first.acquire(), State::Held) << "taking it again is no conflict with itself";
  EXPECT_EQ(second.acquire(), State::HeldElsewhere);
  EXPECT_EQ(second.state(), State::HeldElsewhere);
  EXPECT_EQ(elsewhere.acquire(), State::Held) << "another folder has a lock of its own";
  first.release();
  EXPECT_EQ(second.acquire(), State::Held);
  {
    FolderLock third(dir.path(), "save.lock");
    EXPECT_EQ(third.acquire(), State::HeldElsewhere);
  }
  second.release();
  {
    FolderLock fourth(dir.path(), "save.lock");
    EXPECT_EQ(fourth.acquire(), State::Held);
  }
  FolderLock fifth(dir.path(), "save.lock");
  EXPECT_EQ(fifth.acquire(), State::Held) << "a destroyed holder let go";
}

TEST(FolderLock, CreatesTheFolderItLocks) {
  test::ScratchDir dir;
  FolderLock lock(dir.file("not/yet"), "save.lock");
  EXPECT_EQ(lock.acquire(), State::Held);
}

class GuardedStore : public ::testing::Test {
 protected:
  // A record saved by the first copy, then a second store on the same folder.
  void SetUp() override {
    writer.setDirectory(dir.path());
    writer.setIntegerForKey("COIN", 100);
    ASSERT_TRUE(writer.flush());
    saved = test::readWholeFile(dir.file("player.rec"));
  }
  test::LogCapture logs;
  test::ScratchDir dir;
  KeyValueStore writer{test::recordConfig()};
  KeyValueStore second{test::recordConfig()};
  std::string saved;
};

TEST_F(GuardedStore, ASecondCopyPlaysOnWithoutSaving) {
  FolderLock mine(dir.path(), "save.lock"), theirs(dir.path(), "save.lock");
  ASSERT_EQ(mine.acquire(), State::Held);
  theirs.acquire();
  second.setDirectory(dir.path());
  logs.take();
  guardSaves(theirs, {&second});
  const std::vector<std::string> lines = logs.take();
  EXPECT_TRUE(anyLineHas(lines, {"another copy holds", "save.lock", "without saving"}))
      << joinLines(lines);
  EXPECT_EQ(second.getIntegerForKey("COIN", 0), 100) << "it plays on what it loaded";
  second.setIntegerForKey("COIN", 5);
  EXPECT_FALSE(second.flush());
  EXPECT_FALSE(second.savingBlockedBecause().empty());
  EXPECT_EQ(test::readWholeFile(dir.file("player.rec")), saved);
  EXPECT_FALSE(test::hasTempFiles(dir.path()));

  guardSaves(mine, {&writer});
  writer.setIntegerForKey("COIN", 7);
  EXPECT_TRUE(writer.flush()) << "the holder saves";
}

TEST_F(GuardedStore, WithoutAnyLockToHaveTheStoreStillSaves) {
  test::FailingFileIO io;
  io.refuseLocks();
  test::ScopedFileIO use(&io);
  FolderLock lock(dir.path(), "save.lock");
  EXPECT_EQ(lock.acquire(), State::Unavailable);
  second.setDirectory(dir.path());
  logs.take();
  guardSaves(lock, {&second});
  EXPECT_TRUE(anyLineHas(logs.take(), {"could not lock", "saving without the lock"}));
  second.setIntegerForKey("COIN", 6);
  EXPECT_TRUE(second.flush());
}

}  // namespace
}  // namespace tl::engine
