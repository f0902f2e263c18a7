// A save that exists but cannot be read is not damaged: the store plays on what it could load,
// says so once, and never replaces, renames or deletes it. A folder that cannot be written is
// likewise said once, and the values wait in memory for a flush that works.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using test::anyLineHas;
using test::countLinesWith;
using test::Entries;
using test::FailingFileIO;
using test::intEntry;
using test::joinLines;
using test::readWholeFile;

const Entries kOlder = {{"COIN", intEntry(90)}};
const Entries kNewer = {{"COIN", intEntry(150)}};

class UnreadableSave : public ::testing::Test {
 protected:
  void SetUp() override {
    test::writeWholeFile(dir.file("player.rec"), test::serialize(kNewer));
    test::writeWholeFile(dir.file("player.rec.bak"), test::serialize(kOlder));
    saveBytes = readWholeFile(dir.file("player.rec"));
    backupBytes = readWholeFile(dir.file("player.rec.bak"));
  }
  // Loads, then tries two save points; both files must come out byte for byte as they were.
  void expectNothingReplaced(const std::string& what) {
    KeyValueStore store{test::recordConfig()};
    logs.take();
    store.setDirectory(dir.path());
    EXPECT_EQ(store.entries(), kOlder) << what << ": plays on the backup it could read";
    store.setIntegerForKey("COIN", 5);
    EXPECT_FALSE(store.flush()) << what;
    EXPECT_FALSE(store.flush()) << what;
    EXPECT_TRUE(store.dirty()) << what << ": the change is still unsaved";
    const std::vector<std::string> lines = logs.take();
    EXPECT_EQ(countLinesWith(lines, "record:"), 1) << what << ", said once:\n" << joinLines(lines);
    EXPECT_TRUE(
        anyLineHas(lines, {"record: save file cannot be read (", "using backup", "without saving"}))
        << what << ":\n"
        << joinLines(lines);
    EXPECT_EQ(readWholeFile(dir.file("player.rec")), saveBytes) << what;
    EXPECT_EQ(readWholeFile(dir.file("player.rec.bak")), backupBytes) << what;
    EXPECT_FALSE(test::hasTempFiles(dir.path())) << what;
  }
  test::ScratchDir dir;
  test::LogCapture logs;
  std::string saveBytes, backupBytes;
};

TEST_F(UnreadableSave, ReadErrorsThroughTheSeamReplaceNothing) {
  for (int error : {EACCES, EIO, EPERM}) {
    FailingFileIO io;
    io.refuseReads("player.rec", error);
    test::ScopedFileIO use(&io);
    expectNothingReplaced(std::string("errno ") + std::to_string(error));
  }
}

// Root reads a file of mode 000, so the check runs as a user without privileges. The mode is
// put back only after the bytes are compared: reading them first would need it.
TEST_F(UnreadableSave, AFileWithoutReadPermissionIsLeftAlone) {
  test::runUnprivileged(dir.path(), [this] {
    ASSERT_EQ(::chmod(dir.file("player.rec").c_str(), 0), 0);
    KeyValueStore store{test::recordConfig()};
    logs.take();
    store.setDirectory(dir.path());
    EXPECT_EQ(store.entries(), kOlder) << "plays on the backup it could read";
    store.setIntegerForKey("COIN", 5);
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    const std::vector<std::string> lines = logs.take();
    EXPECT_EQ(countLinesWith(lines, "record:"), 1) << joinLines(lines);
    EXPECT_TRUE(anyLineHas(lines, {"record: save file cannot be read (Permission denied)",
                                   "using backup", "without saving"}))
        << joinLines(lines);
    EXPECT_FALSE(test::hasTempFiles(dir.path()));
    ASSERT_EQ(::chmod(dir.file("player.rec").c_str(), 0644), 0);
    EXPECT_EQ(readWholeFile(dir.file("player.rec")), saveBytes);
    EXPECT_EQ(readWholeFile(dir.file("player.rec.bak")), backupBytes);
  });
}

TEST_F(UnreadableSave, AnUnreadableBackupIsNeverReplacedButTheSaveStaysCurrent) {
  FailingFileIO io;
  io.refuseReads("player.rec.bak", EACCES);
  test::ScopedFileIO use(&io);
  KeyValueStore store{test::recordConfig()};
  store.setDirectory(dir.path());
  EXPECT_EQ(store.entries(), kNewer);
  logs.take();
  for (int coins : {7, 8}) {
    store.setIntegerForKey("COIN", coins);
    EXPECT_TRUE(store.flush());
  }
  const std::vector<std::string> lines = logs.take();
  EXPECT_EQ(countLinesWith(lines, "could not keep the previous record"), 1) << joinLines(lines);
  EXPECT_EQ(readWholeFile(dir.file("player.rec.bak")), backupBytes);
  Entries saved;
  ASSERT_TRUE(test::parse(readWholeFile(dir.file("player.rec")), &saved, nullptr));
  EXPECT_EQ(saved, (Entries{{"COIN", intEntry(8)}}));
}

// The player is told in a few words (the session shows them), and told no more once it saves.
TEST(UnwritableFolder, SaysSoOnceAndSavesAtTheFirstFlushThatWorks) {
  test::LogCapture logs;
  test::ScratchDir dir;
  KeyValueStore store{test::recordConfig()};
  store.setDirectory(dir.path());
  store.setIntegerForKey("COIN", 2500);
  const struct {
    test::IoOp op;
    const char* problem;
  } cases[] = {{test::IoOp::Open, "no permission to write the save folder"},
               {test::IoOp::Write, "disk full"},
               {test::IoOp::Rename, "the save folder is read-only"}};
  for (const auto& c : cases) {
    FailingFileIO io;
    io.failFrom(c.op, 1);
    test::ScopedFileIO use(&io);
    logs.take();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(store.flush()) << c.problem;
    const std::vector<std::string> lines = logs.take();
    EXPECT_LE(countLinesWith(lines, "record: flush failed"), 1) << joinLines(lines);
    EXPECT_TRUE(store.dirty());
    EXPECT_EQ(store.flushProblem(), c.problem);
  }
  EXPECT_TRUE(store.flush());
  EXPECT_FALSE(store.dirty());
  EXPECT_EQ(store.flushProblem(), "");
  KeyValueStore reopened{test::recordConfig()};
  reopened.setDirectory(dir.path());
  EXPECT_EQ(reopened.getIntegerForKey("COIN", 0), 2500);
}

}  // namespace
}  // namespace tl::engine
