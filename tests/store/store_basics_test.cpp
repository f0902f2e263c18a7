/*
 * Exercises a KeyValueStore on a scratch folder: setters change memory, flush writes the record,
 * and setDirectory or reload reads it back. What reached the disk is judged through a second store
 * on the same folder, which shares no memory with the first, or from the raw bytes. Log lines are
 * captured and drained just before the step under test, so a match belongs to that step. The last
 * part checks how the default save folder is picked from environment variables, which are put back
 * afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <optional>

#include "engine/core/key_value_store.h"
#include "tests/store/store_test_support.h"

namespace tl::engine {
namespace {

using test::boolEntry;
using test::Entries;
using test::intEntry;
using test::LogCapture;
using test::ScratchDir;

// The store is declared last and so destroyed first, while its folder and the log capture still
// exist.
class Store : public ::testing::Test {
 protected:
  // What a fresh process would read from the folder.
  Entries reopen() const {
    // This store only loads and never flushes, so looking at the disk does not change it.
    KeyValueStore other{test::recordConfig()};
    other.setDirectory(dir.path());
    return other.entries();
  }
  ScratchDir dir;
  LogCapture logs;
  KeyValueStore store{test::recordConfig()};
};

// Covers both kinds, both ends of the int range and a key of exactly the longest allowed length;
// one character more is refused in the invalid-name test.
TEST_F(Store, RoundTripKeepsEveryKindAndTheExtremes) {
  const Entries written = {
      {"COIN", intEntry(150)},
      {"HIGHSCORE", intEntry(0)},
      {"SFX", boolEntry(true)},
      {"FX", boolEntry(false)},
      {"HEARTRESTORETIME_LO", intEntry(-1)},  // 32-bit pattern of 4294967294
      {"BIG", intEntry(INT_MAX)},
      {"SMALL", intEntry(INT_MIN)},
      {"a_mixed_Case_9", intEntry(-42)},
      {std::string(KeyValueStore::kMaxKeyLength, 'K'), boolEntry(true)},
  };
  store.setDirectory(dir.path());
  // An entry keeps a boolean as a number as well, so its kind has to choose the setter. Storing
  // SFX through the integer setter would bring back an integer 1, which is not equal to the
  // boolean entry.
  for (const auto& [key, e] : written) {
    if (e.kind == KeyValueStore::Entry::Kind::Boolean) {
      store.setBoolForKey(key, e.value != 0);
    } else {
      store.setIntegerForKey(key, e.value);
    }
  }
  ASSERT_TRUE(store.flush()) << test::joinLines(logs.take());
  EXPECT_EQ(reopen(), written);
  KeyValueStore other{test::recordConfig()};
  other.setDirectory(dir.path());
  // Every default here differs from the saved value, so a key that was lost could not pass by
  // falling back to it.
  EXPECT_EQ(other.getIntegerForKey("COIN", 7), 150);
  EXPECT_EQ(other.getIntegerForKey("SMALL", 7), INT_MIN);
  EXPECT_TRUE(other.getBoolForKey("SFX", false));
  EXPECT_FALSE(other.getBoolForKey("FX", true));
}

TEST_F(Store, MissingKeysGiveTheirDefaults) {
  store.setDirectory(dir.path());
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(store.getIntegerForKey("HEARTCOUNT", 30), 30);
  EXPECT_EQ(store.getIntegerForKey("LEVEL", 1), 1);
  EXPECT_TRUE(store.getBoolForKey("SFX", true));
  EXPECT_FALSE(store.getBoolForKey("FIRSTGIFT", false));
  store.setIntegerForKey("COIN", 5);
  ASSERT_TRUE(store.flush());
  // Reload reads the file again, so COIN now comes from the record and not from the earlier set.
  store.reload();
  EXPECT_EQ(store.getIntegerForKey("COIN", 0), 5);
  EXPECT_EQ(store.getIntegerForKey("SHELL", -3), -3) << "a key never written stays missing";
}

// No folder is set, so this runs in memory alone. A true reads as the integer 1, any nonzero
// integer such as 7 reads as true, and 0 as false; the defaults are chosen to give the wrong
// answer.
TEST_F(Store, KindsReadAcross) {
  store.setBoolForKey("B", true);
  store.setIntegerForKey("I", 7);
  store.setIntegerForKey("Z", 0);
  EXPECT_EQ(store.getIntegerForKey("B", -1), 1);
  EXPECT_TRUE(store.getBoolForKey("I", false));
  EXPECT_FALSE(store.getBoolForKey("Z", true));
  store.setIntegerForKey("B", 3);  // a later set replaces value and kind
  EXPECT_EQ(store.entries().at("B"), intEntry(3));
}

TEST_F(Store, ValuesSetWithoutFlushStayInMemoryUntilTheNextFlush) {
  store.setDirectory(dir.path());
  store.setIntegerForKey("COIN", 1);
  ASSERT_TRUE(store.flush());
  store.setIntegerForKey("COIN", 2);
  // Memory now holds COIN 2 and SFX false while the file still says COIN 1. The later flush writes
  // COIN 3 and brings SFX along, although SFX was set before the last look at the disk.
  store.setBoolForKey("SFX", false);
  EXPECT_EQ(reopen(), (Entries{{"COIN", intEntry(1)}})) << "an unflushed change reached the disk";
  store.setIntegerForKey("COIN", 3);
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(reopen(), (Entries{{"COIN", intEntry(3)}, {"SFX", boolEntry(false)}}));
}

TEST_F(Store, InvalidKeyNamesAreRefusedWithALogLine) {
  // A record line has the form "i COIN 1", split by spaces and ended by a newline, so a key with
  // either inside would change how its line is read. The last entry is one character over the
  // limit.
  const std::string bad[] = {"",
                             "TWO WORDS",
                             "DASH-KEY",
                             "NEW\nLINE",
                             "caf\xc3\xa9",
                             "a=b",
                             "TAB\tKEY",
                             std::string(KeyValueStore::kMaxKeyLength + 1, 'K')};
  store.setDirectory(dir.path());
  store.setIntegerForKey("GOOD", 1);
  logs.take();
  // Both setters are tried with each name, and the log is emptied per name, so a line for one key
  // cannot stand in for another.
  for (const std::string& key : bad) {
    store.setIntegerForKey(key, 5);
    store.setBoolForKey(key, true);
    EXPECT_TRUE(test::anyLineHas(logs.take(), {"record:", "not a valid name"}))
        << "no log line for key \"" << key << "\"";
  }
  EXPECT_EQ(store.entries(), (Entries{{"GOOD", intEntry(1)}}));
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(reopen(), (Entries{{"GOOD", intEntry(1)}}));
}

TEST_F(Store, SaveAndBackupNamesSitInTheFolder) {
  store.setDirectory(dir.path());
  EXPECT_EQ(store.directory(), dir.path());
  EXPECT_EQ(store.savePath(), dir.path() + "/player.rec");
  EXPECT_EQ(store.backupPath(), dir.path() + "/player.rec.bak");
}

TEST_F(Store, FlushKeepsThePreviousRecordAsBackupAndLeavesNoTempFile) {
  store.setDirectory(dir.path());
  store.setIntegerForKey("COIN", 1);
  ASSERT_TRUE(store.flush());
  // The first save has no earlier record to move aside, so the backup can only appear with the
  // second.
  EXPECT_FALSE(systemFileIO().exists(store.backupPath())) << "no backup before a second save";
  store.setIntegerForKey("COIN", 2);
  ASSERT_TRUE(store.flush());
  Entries backup;
  ASSERT_TRUE(test::parse(test::readWholeFile(store.backupPath()), &backup, nullptr));
  EXPECT_EQ(backup, (Entries{{"COIN", intEntry(1)}}));
  EXPECT_EQ(reopen(), (Entries{{"COIN", intEntry(2)}}));
  EXPECT_FALSE(test::hasTempFiles(store.directory()));
}

// Rotating a damaged save into the backup slot would throw away the only good copy.
TEST_F(Store, DamagedSaveNeverReplacesAGoodBackup) {
  store.setDirectory(dir.path());
  store.setIntegerForKey("COIN", 1);
  ASSERT_TRUE(store.flush());
  store.setIntegerForKey("COIN", 2);
  ASSERT_TRUE(store.flush());  // save 2, backup 1
  // The file is damaged after the store loaded it, so flush has to check what is on disk now
  // before moving it to the backup. The backup stays at 1 while the save goes from garbage to 3.
  test::writeWholeFile(store.savePath(), "garbage\n");
  store.setIntegerForKey("COIN", 3);
  ASSERT_TRUE(store.flush());
  Entries backup;
  ASSERT_TRUE(test::parse(test::readWholeFile(store.backupPath()), &backup, nullptr));
  EXPECT_EQ(backup, (Entries{{"COIN", intEntry(1)}}));
  EXPECT_EQ(reopen(), (Entries{{"COIN", intEntry(3)}}));
}

TEST_F(Store, FlushCreatesMissingFoldersAndFailsCleanlyWhenItCannot) {
  store.setDirectory(dir.file("deep/er/tidelark"));
  store.setIntegerForKey("COIN", 9);
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(test::readWholeFile(store.savePath()).substr(0, 16), "tidelark-record ");

  // A plain file cannot have a folder beneath it, whatever the user's rights, so this fails even
  // when the tests run as root.
  test::writeWholeFile(dir.file("blocker"), "x");
  KeyValueStore blocked{test::recordConfig()};
  blocked.setDirectory(dir.file("blocker/sub"));
  blocked.setIntegerForKey("COIN", 9);
  logs.take();
  EXPECT_FALSE(blocked.flush());
  EXPECT_TRUE(test::anyLineHas(logs.take(), {"record: flush failed"}));
  EXPECT_EQ(blocked.getIntegerForKey("COIN", 0), 9) << "a failed flush must keep the values";
}

TEST_F(Store, ClearMemoryForgetsValuesButNotTheFile) {
  store.setDirectory(dir.path());
  store.setIntegerForKey("COIN", 4);
  ASSERT_TRUE(store.flush());
  store.clearMemory();
  EXPECT_TRUE(store.entries().empty());
  store.reload();
  EXPECT_EQ(store.getIntegerForKey("COIN", 0), 4);
}

// A text editor or a transfer may turn the line ends into CRLF: the record still loads (not
// "damaged", so not replaced by a fresh one), and the next save writes '\n' again.
TEST_F(Store, ACrlfRecordLoadsAndIsSavedBackWithLf) {
  const Entries written = {{"COIN", intEntry(150)}, {"LASTUNLOCKSTAGE", intEntry(12)}};
  std::string crlf;
  // The line ends are changed after serialize has finished, as an outside program would do it.
  for (char c : test::serialize(written))
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  test::writeWholeFile(dir.file("player.rec"), crlf);
  store.setDirectory(dir.path());
  EXPECT_EQ(store.entries(), written);
  EXPECT_FALSE(test::anyLineHas(logs.take(), {"damaged"}));
  // Nothing was set since the load, yet this flush must still rewrite the file, or the CRLF bytes
  // would remain.
  ASSERT_TRUE(store.flush());
  EXPECT_EQ(test::readWholeFile(dir.file("player.rec")), test::serialize(written));
}

TEST_F(Store, RepeatedKeysKeepTheLastWithALogLine) {
  // withCrc completes the hand-written text so that it loads as a sound record, leaving the
  // repeated COIN as its only oddity. Two COIN lines count as one repeat, and the later value 2
  // wins.
  test::writeWholeFile(dir.file("player.rec"),
                       test::withCrc(std::string(test::kHeader) + "i COIN 1\ni COIN 2\n"));
  store.setDirectory(dir.path());
  EXPECT_EQ(store.getIntegerForKey("COIN", 0), 2);
  const std::vector<std::string> lines = logs.take();
  EXPECT_TRUE(test::anyLineHas(lines, {"record: save file has 1 repeated key (first COIN)"}))
      << test::joinLines(lines);
}

TEST(StoreInstance, IsOneObject) {
  EXPECT_EQ(&KeyValueStore::getInstance(), &KeyValueStore::getInstance());
}

// Environment variables belong to the whole process, so each change is undone when the object goes
// out of scope, also when a check fails. Only the name's pointer is kept, so the name must outlive
// the object; string literals do.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    // The value is copied, because the pointer getenv returns may not stay valid once the variable
    // is set again.
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~ScopedEnv() {
    // An empty optional means the variable was unset, which is not the same as set to an empty
    // string; each is restored as it was.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A null pointer unsets the variable and "" sets it to an empty value; the cases below use both.
  void set(const char* v) {
    if (v) {
      ::setenv(name_, v, 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(SaveLocation, OwnVariableThenXdgThenHome) {
  struct Case {
    const char* own;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // The own variable is used as it stands, while the other two get the program's folder appended.
  // Empty counts as unset at each step, and a relative XDG_DATA_HOME is passed over in favour of
  // HOME.
  const Case cases[] = {
      {"/saves/here", "/xdg", "/home/p", "/saves/here"},
      {nullptr, "/xdg", "/home/p", "/xdg/tidelark"},
      {"", "/xdg", "/home/p", "/xdg/tidelark"},
      {nullptr, nullptr, "/home/p", "/home/p/.local/share/tidelark"},
      {nullptr, "", "/home/p", "/home/p/.local/share/tidelark"},
      {nullptr, "relative/xdg", "/home/p", "/home/p/.local/share/tidelark"},
  };
  ScopedEnv own("TIDELARK_SAVE_DIR"), xdg("XDG_DATA_HOME"), home("HOME");
  for (const Case& c : cases) {
    own.set(c.own);
    xdg.set(c.xdg);
    home.set(c.home);
    EXPECT_EQ(defaultSaveDirectory("tidelark", "TIDELARK_SAVE_DIR"), c.expected)
        << "TIDELARK_SAVE_DIR=" << (c.own ? c.own : "(unset)")
        << " XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace tl::engine
