// The player record: load defaults, the saved form of every field, the two-key heart restore
// time and when values reach the disk.
#include "record/player_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/key_value_store.h"
#include "tests/harness/harness.h"

namespace tl {
namespace {

using Store = engine::KeyValueStore;
using Entry = Store::Entry;

// Each record field is a global that outlives a test, so the fixture puts them back both before
// and after every test. The tests rely on LoadPlayerRecord and SavePlayerRecord working on the
// same store that harness_ hands out, because they seed and inspect it through store().
class PlayerRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPlayerRecordToStaticStart(); }
  void TearDown() override { ResetPlayerRecordToStaticStart(); }

  // The store as a new process would see it: memory dropped, the save file read again.
  void Reopen() {
    // Memory is dropped before the file is read again, so a value that was never flushed cannot
    // linger and pass for one read from disk.
    store().clearMemory();
    store().reload();
  }
  Store& store() { return harness_.store(); }

  testing::Harness harness_{nullptr};
};

// Gives every persisted global a value that differs from both its static start and its
// first-launch default, so a field that a reset or load skips is noticed. The integers also differ
// from one another (11, 22, 33, 44, 5, 66 and so on), so two swapped keys show up as wrong values.
void SetEverythingAway() {
  g_coinCount = 11;
  g_highscore = 22;
  g_shellCount = 33;
  g_sfx = false;
  g_fx = false;
  g_firstGift = true;
  g_totalDistance = 44;
  g_level = 5;
  g_exp = 66;
  g_achievement900Shells = true;
  g_achievement300Highscore = true;
  g_achievementBuy50Items = 7;
  g_achievement600Highscore = true;
  g_achievement1000Highscore = true;
  g_lastUnlockStageNumber = 8;
  g_heartCount = 9;
  g_heartRestoreTime = 1700000000u;
}

// Runs without the fixture, so the reset is exercised on the globals alone, with no harness built
// by this test. It also covers the stage, page and scene globals, which are not part of the saved
// record.
TEST(PlayerRecordStaticStartTest, GlobalsStartAsTheProcessDefines) {
  SetEverythingAway();
  g_iStageNumber = 3;
  g_currentPage = 4;
  g_SceneIndex = 2;
  // Only the address of dummy matters, as a non-null value. The reset must clear g_CurrentScene
  // before the test returns, or the global would keep pointing at a dead local.
  int dummy = 0;
  g_CurrentScene = &dummy;
  ResetPlayerRecordToStaticStart();
  EXPECT_EQ(g_coinCount, 0);
  EXPECT_EQ(g_heartCount, 0) << "hearts start at 0 before the record is read";
  EXPECT_EQ(g_level, 1);
  EXPECT_EQ(g_lastUnlockStageNumber, 1);
  EXPECT_TRUE(g_sfx);
  EXPECT_TRUE(g_fx);
  EXPECT_FALSE(g_firstGift);
  EXPECT_EQ(g_heartRestoreTime, 0u);
  EXPECT_EQ(g_iStageNumber, 0);
  EXPECT_EQ(g_currentPage, 1);
  EXPECT_EQ(g_SceneIndex, 0);
  EXPECT_EQ(g_CurrentScene, nullptr);
}

// The globals are set away first, so each expectation shows that the load assigned a default and
// did not merely leave the field alone.
TEST_F(PlayerRecordTest, EmptyStoreLoadsTheFirstLaunchDefaults) {
  ASSERT_TRUE(store().entries().empty());
  SetEverythingAway();
  LoadPlayerRecord();
  EXPECT_EQ(g_coinCount, 0);
  EXPECT_EQ(g_highscore, 0);
  EXPECT_EQ(g_shellCount, 0);
  EXPECT_TRUE(g_sfx);
  EXPECT_TRUE(g_fx);
  EXPECT_FALSE(g_firstGift);
  EXPECT_EQ(g_totalDistance, 0);
  EXPECT_EQ(g_level, 1);
  EXPECT_EQ(g_exp, 0);
  EXPECT_FALSE(g_achievement900Shells);
  EXPECT_FALSE(g_achievement300Highscore);
  EXPECT_EQ(g_achievementBuy50Items, 0);
  EXPECT_FALSE(g_achievement600Highscore);
  EXPECT_FALSE(g_achievement1000Highscore);
  EXPECT_EQ(g_lastUnlockStageNumber, 1);
  // Hearts are the one persisted field whose first-launch default differs from its static start:
  // 30 after a load from an empty store, 0 before any load.
  EXPECT_EQ(g_heartCount, 30);
  EXPECT_EQ(g_heartRestoreTime, 0u);
}

// Saves without a flush and looks at the entries in memory. Kind is compared as well as value, so
// a flag saved as the integer 1 instead of a boolean fails.
TEST_F(PlayerRecordTest, SaveWritesEveryKeyWithItsKind) {
  SetEverythingAway();
  SavePlayerRecord(false);
  // The 17 fields make 18 keys, because the heart restore time is stored as a HI and a LO half.
  const struct {
    const char* key;
    Entry expected;
  } cases[] = {
      {"COIN", {Entry::Kind::Integer, 11}},
      {"HIGHSCORE", {Entry::Kind::Integer, 22}},
      {"SHELL", {Entry::Kind::Integer, 33}},
      {"SFX", {Entry::Kind::Boolean, 0}},
      {"FX", {Entry::Kind::Boolean, 0}},
      {"FIRSTGIFT", {Entry::Kind::Boolean, 1}},
      {"TOTALDISTANCE", {Entry::Kind::Integer, 44}},
      {"LEVEL", {Entry::Kind::Integer, 5}},
      {"EXP", {Entry::Kind::Integer, 66}},
      {"ACHIEVEMENT900SHELLS", {Entry::Kind::Boolean, 1}},
      {"ACHIEVEMENT300HIGHSCORE", {Entry::Kind::Boolean, 1}},
      {"ACHIEVEMENTBUY50ITEMS", {Entry::Kind::Integer, 7}},
      {"ACHIEVEMENT600HIGHSCORE", {Entry::Kind::Boolean, 1}},
      {"ACHIEVEMENT1000HIGHSCORE", {Entry::Kind::Boolean, 1}},
      {"LASTUNLOCKSTAGE", {Entry::Kind::Integer, 8}},
      {"HEARTCOUNT", {Entry::Kind::Integer, 9}},
      {"HEARTRESTORETIME_HI", {Entry::Kind::Integer, 0}},
      {"HEARTRESTORETIME_LO", {Entry::Kind::Integer, 1700000000}},
  };
  const auto& entries = store().entries();
  // The size check catches keys that should not be there, and the loop below catches missing ones;
  // together they pin the exact key set.
  EXPECT_EQ(entries.size(), std::size(cases)) << "the record writes exactly its own keys";
  for (const auto& c : cases) {
    auto it = entries.find(c.key);
    // Stops the test on a missing key, since the next lines dereference the iterator.
    ASSERT_NE(it, entries.end()) << c.key << " missing";
    EXPECT_EQ(it->second.kind, c.expected.kind) << c.key;
    EXPECT_EQ(it->second.value, c.expected.value) << c.key;
  }
}

TEST_F(PlayerRecordTest, EveryFieldSurvivesAFlushAndANewProcess) {
  SetEverythingAway();
  SavePlayerRecord(true);
  // Without this reset the globals would still hold the saved values, and a load that did nothing
  // would pass.
  ResetPlayerRecordToStaticStart();
  Reopen();
  LoadPlayerRecord();
  EXPECT_EQ(g_coinCount, 11);
  EXPECT_EQ(g_highscore, 22);
  EXPECT_EQ(g_shellCount, 33);
  EXPECT_FALSE(g_sfx);
  EXPECT_FALSE(g_fx);
  EXPECT_TRUE(g_firstGift);
  EXPECT_EQ(g_totalDistance, 44);
  EXPECT_EQ(g_level, 5);
  EXPECT_EQ(g_exp, 66);
  EXPECT_TRUE(g_achievement900Shells);
  EXPECT_TRUE(g_achievement300Highscore);
  EXPECT_EQ(g_achievementBuy50Items, 7);
  EXPECT_TRUE(g_achievement600Highscore);
  EXPECT_TRUE(g_achievement1000Highscore);
  EXPECT_EQ(g_lastUnlockStageNumber, 8);
  EXPECT_EQ(g_heartCount, 9);
  EXPECT_EQ(g_heartRestoreTime, 1700000000u);
}

// HI is the time divided by 4294967295 and LO is the remainder, kept as the same 32 bits in a
// signed integer. So 2147483648 gives HI 0 and LO INT32_MIN, 4294967294 gives LO -2, and only
// 4294967295 itself gives HI 1 and LO 0.
TEST_F(PlayerRecordTest, HeartRestoreTimeSplitsOverTwoKeysAndReadsBack) {
  const struct {
    uint32_t time;
    int32_t hi;
    int32_t lo;
  } cases[] = {
      {0u, 0, 0},
      {1u, 0, 1},
      {1700000000u, 0, 1700000000},
      {2147483647u, 0, 2147483647},
      {2147483648u, 0, INT32_MIN},
      {4294967294u, 0, -2},
      {4294967295u, 1, 0},
  };
  for (const auto& c : cases) {
    g_heartRestoreTime = c.time;
    SavePlayerRecord(true);
    // The fallback 99 is expected by no case, so a key that was not written cannot look right.
    EXPECT_EQ(store().getIntegerForKey("HEARTRESTORETIME_HI", 99), c.hi) << "time " << c.time;
    EXPECT_EQ(store().getIntegerForKey("HEARTRESTORETIME_LO", 99), c.lo) << "time " << c.time;
    // A value outside the table, so the check after the load passes only if the load replaced it.
    g_heartRestoreTime = 12345;
    Reopen();
    LoadPlayerRecord();
    EXPECT_EQ(g_heartRestoreTime, c.time) << "read back after a new process";
  }
}

// Covers pairs that a save does not produce as well as those it does. Reading computes HI *
// 4294967295 + LO in 32 unsigned bits, where the divisor acts as -1, so the result equals LO - HI:
// the pair 2 and 5 gives 3, and 0 and -1 gives 4294967295.
TEST_F(PlayerRecordTest, StoredTwoKeyRecordsReadAsHiTimesDivisorPlusLo) {
  const struct {
    int32_t hi;
    int32_t lo;
    uint32_t expected;
  } cases[] = {
      {1, 0, 4294967295u},  // how 4294967295 is written
      {0, -1, 4294967295u},
      {0, 1700000000, 1700000000u},
      {2, 5, 3u},  // wraps modulo 2^32
  };
  for (const auto& c : cases) {
    store().setIntegerForKey("HEARTRESTORETIME_HI", c.hi);
    store().setIntegerForKey("HEARTRESTORETIME_LO", c.lo);
    // Reopen drops memory, so the pair has to be on disk first; a failed flush would make the
    // later checks meaningless.
    ASSERT_TRUE(store().flush());
    Reopen();
    LoadPlayerRecord();
    EXPECT_EQ(g_heartRestoreTime, c.expected) << "HI " << c.hi << " LO " << c.lo;
  }
}

TEST_F(PlayerRecordTest, UnflushedSaveStaysInMemoryUntilTheNextFlush) {
  g_coinCount = 100;
  g_sfx = false;
  SavePlayerRecord(false);
  EXPECT_EQ(store().getIntegerForKey("COIN", -1), 100);
  Reopen();
  EXPECT_EQ(store().getIntegerForKey("COIN", -1), -1) << "nothing reached the disk without a flush";

  // Reopen touches only the store, so the globals still hold 100 and false. This save puts those
  // older values in memory, and the flushing save below must write the newer ones over them.
  SavePlayerRecord(false);
  g_coinCount = 200;
  g_sfx = true;
  SavePlayerRecord(true);
  Reopen();
  ResetPlayerRecordToStaticStart();
  LoadPlayerRecord();
  EXPECT_EQ(g_coinCount, 200);
  EXPECT_TRUE(g_sfx);
}

// Values that would lock every stage, break the wallet's invariant or overflow later are mended
// to the nearer end of their range, one log line each; values in range are taken as stored.
TEST_F(PlayerRecordTest, OutOfRangeValuesAreMendedWithALogLineEach) {
  // Unlocked stage is held to 1..96, coins and shells to 0..999999999, and level to at least 1;
  // the other counters listed only have a floor of 0. Values on a limit, such as 96 and 999999999,
  // are included to show that the ends belong to the range.
  const struct {
    const char* key;
    int stored;
    const int* global;
    int loaded;
  } cases[] = {
      {"LASTUNLOCKSTAGE", -5, &g_lastUnlockStageNumber, 1},
      {"LASTUNLOCKSTAGE", 0, &g_lastUnlockStageNumber, 1},
      {"LASTUNLOCKSTAGE", INT32_MIN, &g_lastUnlockStageNumber, 1},
      {"LASTUNLOCKSTAGE", 500, &g_lastUnlockStageNumber, 96},
      {"LASTUNLOCKSTAGE", 96, &g_lastUnlockStageNumber, 96},
      {"COIN", -5, &g_coinCount, 0},
      {"COIN", 1000000000, &g_coinCount, 999999999},
      {"COIN", 999999999, &g_coinCount, 999999999},
      {"SHELL", INT32_MAX, &g_shellCount, 999999999},
      {"SHELL", -1, &g_shellCount, 0},
      {"HEARTCOUNT", -3, &g_heartCount, 0},
      {"HEARTCOUNT", 0, &g_heartCount, 0},      // a stored 0 is not replaced by the first-launch 30
      {"HEARTCOUNT", 500, &g_heartCount, 500},  // bought hearts have no cap
      {"LEVEL", 0, &g_level, 1},
      {"LEVEL", INT32_MIN, &g_level, 1},
      {"EXP", -100, &g_exp, 0},
      {"HIGHSCORE", -1, &g_highscore, 0},
      {"TOTALDISTANCE", -7, &g_totalDistance, 0},
      {"ACHIEVEMENTBUY50ITEMS", -2, &g_achievementBuy50Items, 0},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty store, so only the key under test can be out of range and the
    // other fields load their defaults. No flush is needed, because the load reads the store's
    // memory.
    store().clearMemory();
    store().setIntegerForKey(c.key, c.stored);
    // Taken before the load, so the check below sees only what this case logged.
    harness_.takeLog();
    LoadPlayerRecord();
    EXPECT_EQ(*c.global, c.loaded) << c.key << " " << c.stored;
    const std::string line = std::string("record: ") + c.key + " " + std::to_string(c.stored) +
                             " out of range, using " + std::to_string(c.loaded);
    // Checks both directions: -5 coins must log "record: COIN -5 out of range, using 0", while a
    // stored 96 for the last stage must not log a line at all.
    EXPECT_EQ(harness_.logContains(line), c.stored != c.loaded) << line;
  }
}

// A save has to update the record's own keys and leave the rest of the store alone. Both fallbacks
// differ from the stored values, so a lost key fails.
TEST_F(PlayerRecordTest, UnknownKeysAreKeptAndWrittenBack) {
  store().setIntegerForKey("FROM_A_LATER_VERSION", 7);
  store().setBoolForKey("SOME_FLAG", true);
  LoadPlayerRecord();
  SavePlayerRecord(true);
  Reopen();
  EXPECT_EQ(store().getIntegerForKey("FROM_A_LATER_VERSION", 0), 7);
  EXPECT_TRUE(store().getBoolForKey("SOME_FLAG", false));
}

// HEARTRESTORETIME stands here once, as one field, although the store holds it under two keys.
TEST(PlayerRecordFieldsTest, ListsEveryPersistedGlobalInRecordOrder) {
  const char* expected[] = {"COIN",
                            "HIGHSCORE",
                            "SHELL",
                            "SFX",
                            "FX",
                            "FIRSTGIFT",
                            "TOTALDISTANCE",
                            "LEVEL",
                            "EXP",
                            "ACHIEVEMENT900SHELLS",
                            "ACHIEVEMENT300HIGHSCORE",
                            "ACHIEVEMENTBUY50ITEMS",
                            "ACHIEVEMENT600HIGHSCORE",
                            "ACHIEVEMENT1000HIGHSCORE",
                            "LASTUNLOCKSTAGE",
                            "HEARTCOUNT",
                            "HEARTRESTORETIME"};
  const auto& fields = PlayerRecordFields();
  // Must stop on a mismatch, because the loop indexes expected by the size of fields.
  ASSERT_EQ(fields.size(), std::size(expected));
  for (size_t i = 0; i < fields.size(); ++i) EXPECT_STREQ(fields[i].key, expected[i]) << i;
}

}  // namespace
}  // namespace tl
