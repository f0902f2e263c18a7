// Stale things under the store's file names: a folder at the temp, backup or save name. The
// save stays current wherever it can, nothing that is in the way is deleted, and a save that
// cannot be written is said once. A save that is a link keeps it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using test::anyLineHas;
using test::Entries;
using test::intEntry;
using test::joinLines;

// A path that does not exist gives false, so a folder that was removed fails the checks that use
// this. stat follows links, so a link to a folder counts as one.
bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Loads with a new store, so the result is what the next start of the game would see and not what
// the saving store remembers.
Entries reopen(const std::string& dir) {
  KeyValueStore other{test::recordConfig()};
  other.setDirectory(dir);
  return other.entries();
}

TEST(BlockedNames, AFolderAtTheTempOrBackupNameDoesNotStopTheSave) {
  struct Case {
    const char* blocked;
    const char* logged;  // nullptr: nothing to say
  };
  // A folder at the plain ".tmp" name is no obstacle and must not be mentioned, whereas one at the
  // backup name costs the previous record and is worth a warning.
  const Case cases[] = {
      {"player.rec.tmp", nullptr},
      {"player.rec.bak", "could not keep the previous record"},
  };
  for (const Case& c : cases) {
    test::LogCapture logs;
    test::ScratchDir dir;
    KeyValueStore store{test::recordConfig()};
    store.setDirectory(dir.path());
    store.setIntegerForKey("COIN", 1);
    ASSERT_TRUE(store.flush()) << c.blocked;
    // The folder is planted after the first save, which makes no backup, so the name is still free
    // and the next flush is the first that wants to use it.
    ASSERT_EQ(::mkdir(dir.file(c.blocked).c_str(), 0755), 0);
    logs.take();
    // A purchase credited in memory must survive a restart.
    store.setIntegerForKey("COIN", 2501);
    EXPECT_TRUE(store.flush()) << c.blocked;
    // A second save meets the same obstacle again: it has to succeed as well, and the warning from
    // the first must not be repeated.
    store.setIntegerForKey("COIN", 2502);
    EXPECT_TRUE(store.flush()) << c.blocked;
    EXPECT_EQ(reopen(dir.path()), (Entries{{"COIN", intEntry(2502)}})) << c.blocked;
    EXPECT_TRUE(isDirectory(dir.file(c.blocked))) << c.blocked << " was removed";
    const std::vector<std::string> lines = logs.take();
    if (c.logged) {
      EXPECT_EQ(test::countLinesWith(lines, c.logged), 1) << c.blocked << ", said once:\n"
                                                          << joinLines(lines);
    } else {
      EXPECT_FALSE(anyLineHas(lines, {"record:"})) << c.blocked << ":\n" << joinLines(lines);
    }
  }
}

TEST(BlockedNames, AFolderAtTheSaveNameIsNeverDeletedAndSaidOnce) {
  test::LogCapture logs;
  test::ScratchDir dir;
  const Entries backedUp = {{"COIN", intEntry(40)}};
  test::writeWholeFile(dir.file("player.rec.bak"), test::serialize(backedUp));
  // Kept as raw bytes, since a backup rewritten with equal values would still be a change to the
  // only good record.
  const std::string backupBytes = test::readWholeFile(dir.file("player.rec.bak"));
  ASSERT_EQ(::mkdir(dir.file("player.rec").c_str(), 0755), 0);
  // The file inside shows that the folder was neither emptied nor replaced, which checking for a
  // folder alone would miss.
  test::writeWholeFile(dir.file("player.rec/inside"), "the player's own file");

  KeyValueStore store{test::recordConfig()};
  store.setDirectory(dir.path());
  // With no readable file at the save name, loading falls back to the backup and its 40 coins.
  EXPECT_EQ(store.entries(), backedUp);
  store.setIntegerForKey("COIN", 41);
  EXPECT_FALSE(store.flush());
  EXPECT_FALSE(store.flush());
  const std::vector<std::string> lines = logs.take();
  // The log has not been emptied since the store was created, so this covers the load and both
  // flushes together. Either wording counts, and a line with both still adds just 1.
  int said = 0;
  for (const std::string& l : lines)
    said += l.find("not a file") != std::string::npos || l.find("non-file") != std::string::npos;
  EXPECT_EQ(said, 1) << joinLines(lines);
  EXPECT_TRUE(isDirectory(dir.file("player.rec")));
  EXPECT_EQ(test::readWholeFile(dir.file("player.rec/inside")), "the player's own file");
  EXPECT_EQ(test::readWholeFile(dir.file("player.rec.bak")), backupBytes);
  EXPECT_FALSE(test::hasTempFiles(dir.path()));
  EXPECT_EQ(store.getIntegerForKey("COIN", 0), 41) << "the value stays in memory";
}

TEST(BlockedNames, AFailedBackupRenameStillSavesTheNewRecord) {
  test::LogCapture logs;
  test::ScratchDir dir;
  KeyValueStore store{test::recordConfig()};
  store.setDirectory(dir.path());
  store.setIntegerForKey("COIN", 1);
  ASSERT_TRUE(store.flush());
  store.setIntegerForKey("COIN", 2);
  test::FailingFileIO io;
  // Flush renames the old save to the backup name before the new record takes its place, so
  // failing the first rename hits the backup step alone.
  io.failNth(test::IoOp::Rename, 1);  // the save to the backup
  {
    // The failing file layer is active for this block only; the reload and the checks after it use
    // the real one.
    test::ScopedFileIO use(&io);
    logs.take();
    EXPECT_TRUE(store.flush());
  }
  EXPECT_TRUE(anyLineHas(logs.take(), {"could not keep the previous record"}));
  EXPECT_EQ(reopen(dir.path()), (Entries{{"COIN", intEntry(2)}}));
  EXPECT_FALSE(test::hasTempFiles(dir.path()));
}

// Gives "" for a missing path or anything that is not a link, so a link replaced by a plain file
// fails the comparison with its target.
std::string linkTarget(const std::string& path) {
  char buf[4096];
  const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
  // readlink does not end its result with a zero byte, so the string is built from the returned
  // length.
  return n < 0 ? "" : std::string(buf, static_cast<size_t>(n));
}

// A player who keeps the record elsewhere (a synced folder) and links it in keeps the link: each
// save lands in the file the link leads to, with its backup beside it.
TEST(LinkedSave, EachSaveUpdatesTheFileTheLinkLeadsToAndKeepsTheLink) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name in the save folder -> target
  };
  // Targets are relative to the folder of the link itself: from save, "../synced/hop.rec" leads to
  // synced/hop.rec, whose own target "real.rec" is then looked up in synced.
  const Case cases[] = {
      {"a link to a file in another folder", {{"save/player.rec", "../synced/real.rec"}}},
      {"a link to a link",
       {{"save/player.rec", "../synced/hop.rec"}, {"synced/hop.rec", "real.rec"}}},
  };
  for (const Case& c : cases) {
    test::LogCapture logs;
    test::ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.file("save").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("synced").c_str(), 0755), 0);
    test::writeWholeFile(dir.file("synced/real.rec"), test::serialize({{"COIN", intEntry(7)}}));
    for (const auto& [name, target] : c.links)
      ASSERT_EQ(::symlink(target, dir.file(name).c_str()), 0) << c.what;

    KeyValueStore store{test::recordConfig()};
    store.setDirectory(dir.file("save"));
    EXPECT_EQ(store.getIntegerForKey("COIN", 0), 7) << c.what;
    store.setIntegerForKey("COIN", 8);
    ASSERT_TRUE(store.flush()) << c.what << ":\n" << joinLines(logs.take());
    // The first save moved 7 to the backup; this one moves 8 there and writes 9, which is what
    // both files are checked for.
    store.setIntegerForKey("COIN", 9);
    ASSERT_TRUE(store.flush()) << c.what;

    // Renaming a new record onto the link's own name would put a plain file there and cut the
    // player's folder off, so each link in the chain is read back.
    for (const auto& [name, target] : c.links)
      EXPECT_EQ(linkTarget(dir.file(name)), target) << c.what << ": " << name << " kept";
    Entries saved, backup;
    ASSERT_TRUE(test::parse(test::readWholeFile(dir.file("synced/real.rec")), &saved, nullptr));
    ASSERT_TRUE(
        test::parse(test::readWholeFile(dir.file("synced/real.rec.bak")), &backup, nullptr));
    EXPECT_EQ(saved, (Entries{{"COIN", intEntry(9)}})) << c.what;
    EXPECT_EQ(backup, (Entries{{"COIN", intEntry(8)}})) << c.what;
    EXPECT_EQ(reopen(dir.file("save")), saved) << c.what;
    // A backup here would mean its name was built from the link and not from the file it leads to.
    EXPECT_FALSE(systemFileIO().exists(dir.file("save/player.rec.bak"))) << c.what;
    // Both folders are searched, as a temp file could have been left beside the link or beside the
    // real record.
    EXPECT_FALSE(test::hasTempFiles(dir.file("save")) || test::hasTempFiles(dir.file("synced")))
        << c.what;
  }
}

// Where a link leads nowhere, the game cannot know where the player meant the record to be: it
// plays without saving and says so once, and the link stays as it was.
TEST(LinkedSave, ALinkThatLeadsNowhereIsLeftAsItIsAndSaidOnce) {
  struct Case {
    const char* what;
    const char* target;
  };
  // The first target lies in a folder that does not exist; the second leads back to its own name,
  // so following it never ends at a file.
  const Case cases[] = {
      {"a dangling link", "gone/real.rec"},
      {"a link to itself", "player.rec"},
  };
  for (const Case& c : cases) {
    test::LogCapture logs;
    test::ScratchDir dir;
    ASSERT_EQ(::symlink(c.target, dir.file("player.rec").c_str()), 0) << c.what;
    KeyValueStore store{test::recordConfig()};
    store.setDirectory(dir.path());
    store.setIntegerForKey("COIN", 5);
    EXPECT_FALSE(store.flush()) << c.what;
    EXPECT_FALSE(store.flush()) << c.what;
    const std::vector<std::string> lines = logs.take();
    // One line must cover the load and both refused flushes, as the log was not emptied in
    // between.
    EXPECT_EQ(test::countLinesWith(lines, "save file is a link that leads nowhere"), 1)
        << c.what << ":\n"
        << joinLines(lines);
    EXPECT_EQ(linkTarget(dir.file("player.rec")), c.target) << c.what;
    // Saving through the dangling link would first have needed this folder, so it must not have
    // been created.
    EXPECT_FALSE(systemFileIO().exists(dir.file("gone"))) << c.what;
    EXPECT_FALSE(test::hasTempFiles(dir.path())) << c.what;
    EXPECT_EQ(store.getIntegerForKey("COIN", 0), 5) << c.what << ": the value stays in memory";
  }
}

// The flag compares entries and does not merely note that a setter was called: after a save,
// setting COIN to 3 again leaves it clear. A successful flush clears it, and loading an empty
// folder does not raise it.
TEST(DirtyFlag, TracksChangesNotYetOnDisk) {
  test::LogCapture logs;
  test::ScratchDir dir;
  KeyValueStore store{test::recordConfig()};
  store.setDirectory(dir.path());
  EXPECT_FALSE(store.dirty()) << "a fresh load";
  store.setIntegerForKey("COIN", 3);
  EXPECT_TRUE(store.dirty());
  ASSERT_TRUE(store.flush());
  EXPECT_FALSE(store.dirty());
  store.setIntegerForKey("COIN", 3);
  EXPECT_FALSE(store.dirty()) << "the same value again is no change";
  store.setBoolForKey("COIN", true);
  EXPECT_TRUE(store.dirty()) << "another kind is a change";
}

}  // namespace
}  // namespace tl::engine
