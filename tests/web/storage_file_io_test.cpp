// The browser's save: the record and the host's record kept in a string storage through the
// file seam, with the desktop's guarantees (a refused write keeps the old record, a damaged one
// falls back to the backup, then to a fresh record) and a tab that plays without saving.
#include "engine/backends/web/storage_file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/file_io.h"
#include "engine/core/key_value_store.h"
#include "engine/core/log.h"
#include "host/local_host.h"
#include "record/player_record.h"
#include "session/board_client.h"

namespace tl::engine {
namespace {

// localStorage as the tests need it: it can refuse every write (quota, private mode).
class FakeStorage : public KeyStorage {
 public:
  bool get(const std::string& key, std::string* value) override {
    auto it = values.find(key);
    if (it == values.end()) return false;
    *value = it->second;
    return true;
  }
  bool set(const std::string& key, const std::string& value) override {
    if (refuseWrites) return false;
    values[key] = value;
    return true;
  }
  void remove(const std::string& key) override { values.erase(key); }
  bool list(const std::string& prefix, std::vector<std::string>* keys) override {
    keys->clear();
    for (const auto& entry : values)
      if (entry.first.compare(0, prefix.size(), prefix) == 0) keys->push_back(entry.first);
    return true;
  }
  std::map<std::string, std::string> values;
  bool refuseWrites = false;
};

constexpr const char* kFolder = "/save";
const std::string kSaveKey = std::string(StorageFileIO::kKeyPrefix) + "/save/player.rec";
const std::string kBackupKey = kSaveKey + ".bak";

class StorageSave : public ::testing::Test {
 protected:
  void SetUp() override {
    setFileIO(&io);
    setLogCapture(true);
    setLogToStderr(false);
    takeCapturedLog();
    store().setDirectory(kFolder);
  }
  void TearDown() override {
    store().clearMemory();
    setFileIO(nullptr);
    setLogToStderr(true);
    setLogCapture(false);
  }
  static KeyValueStore& store() { return tl::PlayerStore(); }
  // Writes COIN = coins and flushes; the flush's result.
  bool saveCoins(int coins) {
    store().setIntegerForKey("COIN", coins);
    return store().flush();
  }
  // The coins a fresh load finds (-1: none), as the next page load would.
  int loadedCoins() {
    store().clearMemory();
    store().setDirectory(kFolder);
    return store().getIntegerForKey("COIN", -1);
  }
  bool logSays(const std::string& words) {
    for (const std::string& line : takeCapturedLog())
      if (line.find(words) != std::string::npos) return true;
    return false;
  }

  FakeStorage storage;
  StorageFileIO io{kFolder, &storage, &systemFileIO()};
};

TEST_F(StorageSave, AFlushedRecordIsInStorageAndLoadsAgain) {
  ASSERT_TRUE(saveCoins(150));
  EXPECT_EQ(storage.values.count(kSaveKey), 1u);
  EXPECT_EQ(storage.values.count(kSaveKey + ".tmp"), 0u) << "the temp file never reaches storage";
  EXPECT_EQ(loadedCoins(), 150);
  ASSERT_TRUE(saveCoins(200));
  EXPECT_EQ(loadedCoins(), 200);
  EXPECT_EQ(storage.values.count(kBackupKey), 1u) << "the previous record is kept as the backup";
}

TEST_F(StorageSave, ARefusedWriteKeepsTheOldRecordAndSaysSo) {
  ASSERT_TRUE(saveCoins(150));
  const auto before = storage.values;
  storage.refuseWrites = true;
  EXPECT_FALSE(saveCoins(999));
  EXPECT_TRUE(logSays("flush failed")) << "the log tells the write was refused";
  EXPECT_EQ(store().flushProblem(), "disk full");
  EXPECT_EQ(storage.values, before) << "storage holds exactly what it held";
  EXPECT_EQ(store().getIntegerForKey("COIN", -1), 999) << "the values stay in memory";
  storage.refuseWrites = false;
  EXPECT_EQ(loadedCoins(), 150);
}

// The store's size limit is the seam's to report: an oversized value is damage to fall back from
// and write over, not a file that cannot be read (which would stop saving for good).
TEST_F(StorageSave, AnOversizedStoredRecordFallsBackToTheBackupAndSavingGoesOn) {
  ASSERT_TRUE(saveCoins(150));
  ASSERT_TRUE(saveCoins(200));
  storage.values[kSaveKey] = std::string(KeyValueStore::kMaxFileBytes + 1, 'x');
  EXPECT_EQ(loadedCoins(), 150);
  EXPECT_TRUE(store().savingBlockedBecause().empty()) << store().savingBlockedBecause();
  ASSERT_TRUE(saveCoins(300));
  EXPECT_EQ(loadedCoins(), 300);
}

TEST_F(StorageSave, ADamagedRecordFallsBackToTheBackupThenToAFreshOne) {
  ASSERT_TRUE(saveCoins(150));
  ASSERT_TRUE(saveCoins(200));
  storage.values[kSaveKey].replace(storage.values[kSaveKey].find("200"), 3, "201");
  EXPECT_EQ(loadedCoins(), 150);
  EXPECT_TRUE(logSays("using backup"));
  storage.values[kBackupKey] = "not a record";
  EXPECT_EQ(loadedCoins(), -1) << "nothing usable: a fresh record";
  EXPECT_TRUE(logSays("starting empty"));
}

TEST_F(StorageSave, ATabThatDoesNotHoldTheSavePlaysButWritesNothing) {
  ASSERT_TRUE(saveCoins(150));
  const auto before = storage.values;
  io.setSaving(false);
  EXPECT_TRUE(saveCoins(300));
  EXPECT_EQ(loadedCoins(), 300) << "the tab sees its own record";
  EXPECT_EQ(storage.values, before) << "the tab holding the save keeps its record";
  LocalHost host(kFolder);
  host.callJavaLeaderBoardSubmitScore(42);
  EXPECT_EQ(storage.values, before) << "nor does the host's record change";
}

TEST_F(StorageSave, TheHostRecordSurvivesAReload) {
  {
    LocalHost host(kFolder);
    host.callJavaLeaderBoardSubmitScore(420);
    host.callJavaAchievementUpdate2(0);
  }
  LocalHost again(kFolder);
  EXPECT_EQ(again.bestScore(), 420);
  EXPECT_TRUE(again.achievementUnlocked(2));
}

// Runs waiting for the board are files of a folder inside the save folder: they must be there,
// in their order, for the next page load, and a second tab must neither send nor lose them.
TEST_F(StorageSave, RunsWaitingForTheBoardAreThereAfterAReload) {
  {
    session::BoardClient board(kFolder, nullptr);
    board.submit("first run");
    board.submit("second run");
  }
  std::vector<std::string> names;
  ASSERT_TRUE(io.listDirectory("/save/board-queue", &names));
  ASSERT_EQ(names.size(), 2u);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(io.readFile("/save/board-queue/" + names[0], &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first run");
  ASSERT_TRUE(io.listDirectory(kFolder, &names));
  EXPECT_EQ(std::count(names.begin(), names.end(), "board-queue"), 1) << "the folder shows once";

  StorageFileIO reloaded(kFolder, &storage, &systemFileIO());
  setFileIO(&reloaded);
  session::BoardClient again(kFolder, nullptr);
  EXPECT_EQ(again.status().waiting, 2u);

  // A tab that does not save sees the queue, and what it adds or drops stays its own.
  StorageFileIO second(kFolder, &storage, &systemFileIO());
  second.setSaving(false);
  setFileIO(&second);
  {
    session::BoardClient other(kFolder, nullptr);
    EXPECT_EQ(other.status().waiting, 2u);
    other.submit("third run");
    ASSERT_TRUE(second.listDirectory("/save/board-queue", &names));
    EXPECT_EQ(names.size(), 3u);
    ASSERT_TRUE(second.remove("/save/board-queue/" + names[0]));
    ASSERT_TRUE(second.listDirectory("/save/board-queue", &names));
    EXPECT_EQ(names.size(), 2u);
  }
  setFileIO(&io);
  ASSERT_TRUE(io.listDirectory("/save/board-queue", &names));
  EXPECT_EQ(names.size(), 2u) << "the second tab changed the stored queue";
  EXPECT_TRUE(io.listDirectory("/save/nothing-here", &names));
  EXPECT_TRUE(names.empty());
}

TEST(StorageFileIO, PathsOutsideTheFolderGoToTheOtherFiles) {
  FakeStorage storage;
  StorageFileIO io(kFolder, &storage, &systemFileIO());
  char name[] = "/tmp/tidelark-web-io-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const uint8_t bytes[] = {'p', 'n', 'g'};
  const int out = io.openForWrite(name);
  ASSERT_GE(out, 0);
  EXPECT_TRUE(io.write(out, bytes, sizeof bytes));
  EXPECT_TRUE(io.close(out));
  std::vector<uint8_t> read;
  EXPECT_TRUE(io.readFile(name, &read));
  EXPECT_EQ(read, std::vector<uint8_t>(bytes, bytes + 3));
  EXPECT_TRUE(storage.values.empty());
  EXPECT_FALSE(io.rename(name, "/save/player.rec")) << "nothing moves across the folder's edge";
  EXPECT_TRUE(io.remove(name));
  EXPECT_TRUE(io.exists(kFolder)) << "the folder always exists";
  EXPECT_TRUE(io.makeDirectories(kFolder));
}

}  // namespace
}  // namespace tl::engine
