// Every file call a flush makes can fail: the flush says so, the old record stays readable
// with its old values, and the next flush succeeds.
#include <gtest/gtest.h>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using test::Entries;
using test::FailingFileIO;
using test::intEntry;
using test::IoOp;
using test::ioOpName;

const Entries kOlder = {{"COIN", intEntry(1)}, {"SHELL", intEntry(10)}};
const Entries kOld = {{"COIN", intEntry(2)}, {"SHELL", intEntry(20)}};
const Entries kNew = {{"COIN", intEntry(3)}, {"SHELL", intEntry(30)}, {"EXP", intEntry(7)}};

void assign(KeyValueStore* store, const Entries& entries) {
  store->clearMemory();
  for (const auto& [key, e] : entries) store->setIntegerForKey(key, e.value);
}

Entries reopen(const std::string& dir) {
  KeyValueStore other{test::recordConfig()};
  other.setDirectory(dir);
  return other.entries();
}

Entries parseFile(const std::string& path) {
  Entries out;
  test::parse(test::readWholeFile(path), &out, nullptr);
  return out;
}

// A folder holding a save (kOld) and a backup (kOlder), or nothing at all.
struct Scenario {
  const char* name;
  bool previousRecord;
};
const Scenario kScenarios[] = {{"first save", false}, {"replacing a save", true}};

void prepare(const Scenario& s, KeyValueStore* store, const std::string& dir) {
  store->setDirectory(dir);
  if (s.previousRecord) {
    assign(store, kOlder);
    ASSERT_TRUE(store->flush());
    assign(store, kOld);
    ASSERT_TRUE(store->flush());
  }
  assign(store, kNew);
}

TEST(StoreIoFailure, FlushCallsComeInTheCrashSafeOrder) {
  test::LogCapture logs;
  test::ScratchDir dir;
  KeyValueStore store{test::recordConfig()};
  FailingFileIO io;
  prepare(kScenarios[1], &store, dir.path());
  test::ScopedFileIO use(&io);
  ASSERT_TRUE(store.flush());
  const std::vector<std::string> expected = {
      "open player.rec.tmp",
      "write",
      "fsync",
      "close",
      "rename player.rec player.rec.bak",
      "rename player.rec.tmp player.rec",
      "syncDirectory",
  };
  EXPECT_EQ(io.takeTrace(), expected);
}

TEST(StoreIoFailure, EveryFailedCallKeepsTheOldRecordAndTheNextFlushSucceeds) {
  test::LogCapture logs;
  for (const Scenario& scenario : kScenarios) {
    // Count the calls of each kind in one clean flush, so every single one gets failed.
    FailingFileIO counter;
    {
      test::ScratchDir dir;
      KeyValueStore store{test::recordConfig()};
      prepare(scenario, &store, dir.path());
      test::ScopedFileIO use(&counter);
      ASSERT_TRUE(store.flush());
    }
    for (int op = 0; op < static_cast<int>(IoOp::Count); ++op) {
      const IoOp kind = static_cast<IoOp>(op);
      ASSERT_GE(counter.calls(kind), 1) << "a flush never calls " << ioOpName(kind);
      for (int n = 1; n <= counter.calls(kind); ++n) {
        // Keeping the backup is the one call whose failure the flush survives (tested apart).
        if (scenario.previousRecord && kind == IoOp::Rename && n == 1) continue;
        const std::string what = std::string(scenario.name) + ", " + ioOpName(kind) + " call " +
                                 std::to_string(n) + " fails";
        test::ScratchDir dir;
        KeyValueStore store{test::recordConfig()};
        prepare(scenario, &store, dir.path());
        FailingFileIO io;
        io.failNth(kind, n);
        test::ScopedFileIO use(&io);
        logs.take();
        EXPECT_FALSE(store.flush()) << what << ": reported success";
        EXPECT_TRUE(test::anyLineHas(logs.take(), {"record: flush"})) << what << ": no log line";
        EXPECT_EQ(store.entries(), kNew) << what << ": memory lost the new values";
        EXPECT_FALSE(test::hasTempFiles(store.directory())) << what << ": temp file left behind";

        if (kind == IoOp::SyncDirectory) {
          // The renames are done; only their durability is unknown. The old record is the backup.
          EXPECT_EQ(reopen(dir.path()), kNew) << what;
          EXPECT_EQ(parseFile(store.backupPath()), scenario.previousRecord ? kOld : Entries{})
              << what;
        } else {
          EXPECT_EQ(reopen(dir.path()), scenario.previousRecord ? kOld : Entries{}) << what;
          if (scenario.previousRecord) {
            EXPECT_EQ(parseFile(store.savePath()), kOld) << what << ": save name lost the record";
          }
        }

        EXPECT_TRUE(store.flush()) << what << ": the next flush failed too";
        EXPECT_EQ(reopen(dir.path()), kNew) << what << ", after the next flush";
      }
    }
  }
}

}  // namespace
}  // namespace tl::engine
