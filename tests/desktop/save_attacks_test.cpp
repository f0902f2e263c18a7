// Hostile save folders, as a player's disk may hold them, against the whole program: whatever is
// in the way, what the game credited survives a restart, and nothing in the way is deleted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <string>

#include "engine/core/key_value_store.h"
#include "program_run.h"

namespace {

using tl::desktop::test::Json;
using tl::desktop::test::RunResult;

class SaveAttack : public tl::desktop::test::ProgramRun {
 protected:
  std::string save(const std::string& name = "") const { return dir_ + "/save/" + name; }
  // The record a fresh copy of the program loads from the folder.
  Json loadedRecord() {
    RunResult r = run("frames 1\ndump\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.dumps.empty() ? Json() : r.dumps[0]["record"];
  }
  // Credits coins and reaches a save point (going to the background).
  void credit(int coins) {
    RunResult r = run("set COIN " + std::to_string(coins) + "\nbackground\nforeground\nframes 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  static bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
};

TEST_F(SaveAttack, AFolderAtTheTempOrBackupNameLosesNoCredit) {
  for (const char* blocked : {"player.rec.tmp", "player.rec.bak"}) {
    removeSave();
    credit(1);
    ASSERT_EQ(::mkdir(save(blocked).c_str(), 0755), 0) << blocked;
    credit(2500);
    EXPECT_EQ(loadedRecord()["COIN"], 2500) << "with a folder at " << blocked;
    EXPECT_TRUE(isDirectory(save(blocked))) << blocked;
  }
}

TEST_F(SaveAttack, AFolderAtTheSaveNameIsLeftAndSaidOnce) {
  ASSERT_EQ(::system(("mkdir -p '" + save("player.rec") + "'").c_str()), 0);
  RunResult r = run("set COIN 5\nbackground\nforeground\nbackground\nforeground\nframes 1\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(isDirectory(save("player.rec")));
  int said = 0;
  for (size_t at = r.err.find("non-file"); at != std::string::npos;
       at = r.err.find("non-file", at + 1))
    ++said;
  EXPECT_EQ(said, 1) << "two save points, one line:\n" << r.err;
}

TEST_F(SaveAttack, ARecordWithCrlfLineEndsLoadsAsSaved) {
  credit(4242);
  std::string text = slurp(save("player.rec")), crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::ofstream(save("player.rec"), std::ios::binary | std::ios::trunc) << crlf;
  EXPECT_EQ(loadedRecord()["COIN"], 4242);
}

// A well-formed record with values no game would write (scripts refuse to set them).
TEST_F(SaveAttack, OutOfRangeValuesAreMendedOnLoad) {
  using Entry = tl::engine::KeyValueStore::Entry;
  const Entry::Kind i = Entry::Kind::Integer;
  ASSERT_EQ(::system(("mkdir -p '" + save() + "'").c_str()), 0);
  std::ofstream(save("player.rec"), std::ios::binary)
      << tl::engine::KeyValueStore::serialize({{"LASTUNLOCKSTAGE", {i, INT32_MIN}},
                                               {"COIN", {i, -7}},
                                               {"SHELL", {i, 1000000000}},
                                               {"HEARTCOUNT", {i, -1}},
                                               {"LEVEL", {i, 0}}},
                                              "tidelark-record");
  RunResult r = run("frames 1\ndump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u) << r.out;
  const Json& record = r.dumps[0]["record"];
  EXPECT_EQ(record["LASTUNLOCKSTAGE"], 1);
  EXPECT_EQ(record["COIN"], 0);
  EXPECT_EQ(record["SHELL"], 999999999);
  EXPECT_EQ(record["HEARTCOUNT"], 0);
  EXPECT_EQ(record["LEVEL"], 1);
  EXPECT_NE(r.err.find("record: LASTUNLOCKSTAGE -2147483648 out of range, using 1"),
            std::string::npos)
      << r.err;
}

}  // namespace
