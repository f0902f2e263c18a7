// One writer per save folder: the lock file's flock belongs to one open file, so two holders
// conflict even inside one process, and a store whose folder another holder has never writes.
#include "engine/core/save_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using State = SaveLock::State;
using test::anyLineHas;
using test::joinLines;

// One folder's lock passes through several holders: first, then second, then fourth, then fifth.
// Each change of holder needs the one before it to have let go, so a release that did nothing
// would show up as HeldElsewhere at the next step.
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
    // second reported Held after its earlier refusal; third being refused shows that the lock
    // behind that answer is real and not just a changed state.
    FolderLock third(dir.path(), "save.lock");
    EXPECT_EQ(third.acquire(), State::HeldElsewhere);
  }
  second.release();
  {
    // fourth is never released by hand. It goes out of scope while holding, so fifth can only
    // succeed if the destructor gives up the lock.
    FolderLock fourth(dir.path(), "save.lock");
    EXPECT_EQ(fourth.acquire(), State::Held);
  }
  FolderLock fifth(dir.path(), "save.lock");
  EXPECT_EQ(fifth.acquire(), State::Held) << "a destroyed holder let go";
}

TEST(FolderLock, CreatesTheFolderItLocks) {
  test::ScratchDir dir;
  // Both "not" and "not/yet" have to be made before there is a place for the lock file, so acquire
  // must create the whole path and not just its last level.
  FolderLock lock(dir.file("not/yet"), "save.lock");
  EXPECT_EQ(lock.acquire(), State::Held);
}

// The writer saves without any lock, since a store is only restricted once guardSaves has been
// called on it. The second store has no folder yet: each test points it at one when it wants the
// record loaded. The bytes in saved let a test prove that a blocked store left the file exactly as
// it was.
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
  // The result is not checked here because mine already holds the lock; what matters is the
  // refused state that guardSaves then finds in theirs.
  theirs.acquire();
  second.setDirectory(dir.path());
  // take also empties the capture, so whatever is matched after this was logged by guardSaves and
  // not by loading the folder.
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
  // A refused flush must not leave a half-way file behind either, as this copy does not hold the
  // lock that allows sweeping it up.
  EXPECT_FALSE(test::hasTempFiles(dir.path()));

  // The same folder at the same moment, but with the lock that is held: the block follows the lock
  // given to guardSaves, not the folder.
  guardSaves(mine, {&writer});
  writer.setIntegerForKey("COIN", 7);
  EXPECT_TRUE(writer.flush()) << "the holder saves";
}

// Unavailable differs from Refused and HeldElsewhere: where locks do not work at all, no copy
// could ever save if the store insisted on one, so it warns and carries on.
TEST_F(GuardedStore, WithoutAnyLockToHaveTheStoreStillSaves) {
  test::FailingFileIO io;
  io.refuseLocks();
  // io is declared before use, so it is still alive when the scope that points to it ends.
  test::ScopedFileIO use(&io);
  FolderLock lock(dir.path(), "save.lock");
  EXPECT_EQ(lock.acquire(), State::Unavailable);
  second.setDirectory(dir.path());
  logs.take();
  guardSaves(lock, {&second});
  EXPECT_TRUE(anyLineHas(logs.take(), {"could not lock", "no locks", "saving without the lock"}));
  // The log was emptied by the check above. Two successful saves must add nothing to it, so the
  // warning belongs to guardSaves and is not repeated per flush.
  second.setIntegerForKey("COIN", 6);
  EXPECT_TRUE(second.flush());
  second.setIntegerForKey("COIN", 7);
  EXPECT_TRUE(second.flush());
  EXPECT_TRUE(logs.take().empty()) << "said once";
}

// A lock that cannot be taken guards nothing: were each copy to save anyway, two copies would
// write over each other. Each plays on without saving and says why.
TEST_F(GuardedStore, ALockNameThatIsNoFileStopsEverySave) {
  const std::string lockPath = dir.file("save.lock");
  test::writeWholeFile(dir.file("elsewhere"), "theirs");
  // Relative link targets are resolved from the folder the link is in, so "save.lock" leads back
  // to itself and "gone/none" points into a folder that does not exist.
  const struct {
    const char* what;
    std::function<void()> plant;
    const char* because;
  } cases[] = {
      {"a folder", [&] { ::mkdir(lockPath.c_str(), 0755); }, "it is a folder"},
      {"a link loop", [&] { ::symlink("save.lock", lockPath.c_str()); }, "it is a link"},
      {"a dangling link", [&] { ::symlink("gone/none", lockPath.c_str()); }, "it is a link"},
      {"a link to a file", [&] { ::symlink("elsewhere", lockPath.c_str()); }, "it is a link"},
      {"a fifo", [&] { ::mkfifo(lockPath.c_str(), 0644); }, "it is not a file"},
  };
  for (const auto& c : cases) {
    // remove_all deletes a link itself and not what it leads to, so the "elsewhere" file survives
    // from round to round. On the first round there is nothing to remove, which is no error.
    std::filesystem::remove_all(lockPath);
    c.plant();
    FolderLock lock(dir.path(), "save.lock");
    EXPECT_EQ(lock.acquire(), State::Refused) << c.what;
    // Each round gets a fresh store, so neither a block nor an unsaved value carries over from the
    // previous case.
    KeyValueStore store{test::recordConfig()};
    store.setDirectory(dir.path());
    logs.take();
    guardSaves(lock, {&store});
    const std::vector<std::string> lines = logs.take();
    EXPECT_TRUE(anyLineHas(lines, {"cannot lock", c.because, "without saving"}))
        << c.what << "\n"
        << joinLines(lines);
    store.setIntegerForKey("COIN", 1);
    EXPECT_FALSE(store.flush()) << c.what;
    EXPECT_EQ(test::readWholeFile(dir.file("player.rec")), saved) << c.what;
    // Opening the lock through the link must not empty or overwrite the file it leads to.
    EXPECT_EQ(test::readWholeFile(dir.file("elsewhere")), "theirs") << c.what;
    // Creating the lock through the dangling link would have needed this folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone"))) << c.what;
  }
}

TEST_F(GuardedStore, ALockFileThisUserCannotWriteStopsEverySave) {
  // Root passes permission checks whatever the mode says, so as root the read-only lock file would
  // open and nothing would be refused.
  test::runUnprivileged(dir.path(), [this] {
    test::writeWholeFile(dir.file("save.lock"), "");
    ASSERT_EQ(::chmod(dir.file("save.lock").c_str(), 0444), 0);
    FolderLock lock(dir.path(), "save.lock");
    EXPECT_EQ(lock.acquire(), State::Refused);
    second.setDirectory(dir.path());
    logs.take();
    guardSaves(lock, {&second});
    EXPECT_TRUE(anyLineHas(logs.take(), {"cannot lock", "Permission denied", "without saving"}));
    second.setIntegerForKey("COIN", 1);
    EXPECT_FALSE(second.flush());
    EXPECT_EQ(test::readWholeFile(dir.file("player.rec")), saved);
  });
}

// The lock file deleted or replaced under a running copy: a later copy takes a lock of its own
// on the new file and saves; the first must never write again, or it would put back its older
// values over the later copy's.
TEST_F(GuardedStore, ACopyWhoseLockFileWasDeletedOrReplacedNeverWritesAgain) {
  const std::string lockPath = dir.file("save.lock");
  // Both acts leave the first holder's flock in place, but on a file that the name save.lock no
  // longer leads to. The lock alone therefore cannot tell it that anything happened.
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"deleted", [&] { ASSERT_EQ(::unlink(lockPath.c_str()), 0); }},
      {"replaced",
       [&] {
         test::writeWholeFile(dir.file("new.lock"), "");
         ASSERT_EQ(::rename(dir.file("new.lock").c_str(), lockPath.c_str()), 0);
       }},
  };
  for (const auto& c : cases) {
    FolderLock first(dir.path(), "save.lock");
    ASSERT_EQ(first.acquire(), State::Held) << c.what;
    KeyValueStore a{test::recordConfig()};
    a.setDirectory(dir.path());
    guardSaves(first, {&a});
    a.setIntegerForKey("SHELL", 1);
    EXPECT_TRUE(a.flush()) << c.what << ": saves while the lock holds";

    // The order matters: a has saved under a good lock before this point, and b loads and saves
    // after it, so a is now the copy with outdated values.
    c.act();
    FolderLock later(dir.path(), "save.lock");
    ASSERT_EQ(later.acquire(), State::Held) << c.what;
    KeyValueStore b{test::recordConfig()};
    b.setDirectory(dir.path());
    guardSaves(later, {&b});
    b.setIntegerForKey("SHELL", 222);
    EXPECT_TRUE(b.flush()) << c.what;
    const std::string theirs = test::readWholeFile(dir.file("player.rec"));

    logs.take();
    // Were this written, the record would go from b's 222 back to 0.
    a.setIntegerForKey("SHELL", 0);
    EXPECT_FALSE(a.flush()) << c.what;
    // The second refusal must be silent; the count below allows one record line for both.
    EXPECT_FALSE(a.flush()) << c.what;
    const std::vector<std::string> lines = logs.take();
    EXPECT_EQ(test::countLinesWith(lines, "record:"), 1) << c.what << "\n" << joinLines(lines);
    EXPECT_TRUE(anyLineHas(lines, {"save.lock was deleted or replaced", "without saving"}))
        << c.what << "\n"
        << joinLines(lines);
    EXPECT_EQ(test::readWholeFile(dir.file("player.rec")), theirs) << c.what;
    b.setIntegerForKey("SHELL", 223);
    EXPECT_TRUE(b.flush()) << c.what << ": the later copy goes on saving";
  }
}

// A leftover temp name is the save name, ".tmp-" and three numbers joined by dashes. Only the
// store whose lock is held may remove such files, since to any other copy they could be a save in
// progress.
TEST_F(GuardedStore, TheHolderSweepsTheTempFilesOfKilledSavesAndNothingElse) {
  const std::vector<std::string> litter = {"player.rec.tmp-4242-1-99", "player.rec.tmp-1-20-3",
                                           "player.rec.tmp-7-8-9"};
  // Each name misses the pattern in one way: two numbers only, a letter in the last or first
  // place, no dash, another file's name, or no temp suffix at all.
  const std::vector<std::string> kept = {"player.rec.tmp-1-2",     "player.rec.tmp-1-2-x",
                                         "player.rec.tmp-a-2-3",   "player.rec.tmpfile",
                                         "settings.ini.tmp-1-2-3", "player.rec.bak"};
  test::writeWholeFile(dir.file("target"), "not ours to remove");
  for (const std::string& name : kept) test::writeWholeFile(dir.file(name), "keep");
  for (const std::string& name : litter) test::writeWholeFile(dir.file(name), "half a save");
  // The last litter file becomes a link, to show that the sweep removes the link and leaves its
  // target alone.
  ASSERT_EQ(::unlink(dir.file(litter.back()).c_str()), 0);
  ASSERT_EQ(::symlink("target", dir.file(litter.back()).c_str()), 0);

  FolderLock other(dir.path(), "save.lock");
  ASSERT_EQ(other.acquire(), State::Held);
  FolderLock blocked(dir.path(), "save.lock");
  blocked.acquire();
  second.setDirectory(dir.path());
  guardSaves(blocked, {&second});
  for (const std::string& name : litter)
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name)) ||
                std::filesystem::exists(dir.file(name)))
        << name << ": only the holder sweeps";
  // Without this release the next acquire would be HeldElsewhere and no sweep would follow.
  other.release();

  FolderLock lock(dir.path(), "save.lock");
  ASSERT_EQ(lock.acquire(), State::Held);
  KeyValueStore store{test::recordConfig()};
  store.setDirectory(dir.path());
  logs.take();
  guardSaves(lock, {&store});
  EXPECT_TRUE(anyLineHas(logs.take(), {"removed 3 temp files"}));
  // exists follows links and is false for a dangling one, so is_symlink is asked too; a link left
  // behind would otherwise pass as removed.
  for (const std::string& name : litter)
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file(name)) ||
                 std::filesystem::exists(dir.file(name)))
        << name;
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  EXPECT_EQ(test::readWholeFile(dir.file("target")), "not ours to remove");
  EXPECT_EQ(test::readWholeFile(dir.file("player.rec")), saved);
}

}  // namespace
}  // namespace tl::engine
