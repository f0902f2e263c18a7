// The replay runs in a process of its own: its verdict is read from its last line, and a
// replayer that loops, sleeps, floods or dies is stopped and never taken for a verdict.
#include "board/replay_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/harness/scratch_dir.h"

namespace tl::test {
namespace {

using board::ReplayVerdict;
using Kind = ReplayVerdict::Kind;

class ReplayProcessTest : public ::testing::Test {
 protected:
  // A stand-in replayer: a shell script.
  std::string Replayer(const std::string& body) {
    const std::string path = scratch_.file("replayer" + std::to_string(++count_) + ".sh");
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
    return path;
  }
  ReplayVerdict Replay(const std::string& body, board::ReplayLimits limits = {}) {
    return board::ReplayProcess(Replayer(body), work_.path(), limits).replay("seed 1\nframes 9\n");
  }
  ScratchDir scratch_;
  ScratchDir work_;
  int count_ = 0;
};

TEST_F(ReplayProcessTest, ReadsTheVerdictFromTheLastLine) {
  const ReplayVerdict ok =
      Replay("echo 'replaying...'; echo 'result ok score=633 frames=20000 version=0.1.0'");
  EXPECT_EQ(ok.kind, Kind::Accepted) << ok.reason;
  EXPECT_EQ(ok.score, 633);
  EXPECT_EQ(ok.frames, 20000);
  EXPECT_EQ(ok.version, "0.1.0");

  const ReplayVerdict no = Replay("echo 'result refused reason=expect record.COIN failed'; exit 1");
  EXPECT_EQ(no.kind, Kind::Refused);
  EXPECT_EQ(no.reason, "expect record.COIN failed");

  // The detail behind a refusal is the last line on standard error.
  const ReplayVerdict detailed = Replay(
      "echo 'reading...' >&2; echo 'script line 42: expect record.COIN == 0: record.COIN is 300' "
      ">&2; echo 'result refused reason=expect'; exit 1");
  EXPECT_EQ(detailed.reason, "expect: script line 42: expect record.COIN == 0: record.COIN is 300");
}

TEST_F(ReplayProcessTest, AVerdictThatDisagreesWithItselfIsNoVerdict) {
  struct Case {
    const char* script;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"echo 'result ok score=5 frames=9 version=1'; exit 1", "does not match its exit status"},
      {"echo 'result refused reason=x'; exit 0", "does not match its exit status"},
      {"echo 'result ok score=5 frames=9 version=1'; echo done", "gave no verdict"},
      {"echo 'result ok score=-5 frames=9 version=1'", "lacks score"},
      {"echo 'result ok score=5 version=1'", "lacks score"},
      {"true", "gave no verdict"},
      {"kill -SEGV $$", "died of signal 11"},
  };
  for (const Case& c : cases) {
    const ReplayVerdict v = Replay(c.script);
    EXPECT_EQ(v.kind, Kind::Failed) << c.script;
    EXPECT_NE(v.reason.find(c.reason), std::string::npos) << c.script << ": " << v.reason;
  }
}

// Each stopped replay has first left files of its own where it was told to keep them (a save
// folder in its TMPDIR, as the real replayer makes): killed, it leaves nothing behind.
TEST_F(ReplayProcessTest, AReplayPastItsLimitsIsStoppedAndRefused) {
  const std::string leaves = "mkdir \"$TMPDIR/tidelark-replay-save\" && touch \"$TMPDIR/x\"; ";
  // Each row crosses one limit and stays well inside the others.
  struct Case {
    const char* then;  // what the replayer does once it has left its files
    int cpuSeconds;
    int wallSeconds;
    size_t maxOutputBytes;
    Kind kind;
    const char* reason;
  };
  const size_t plenty = board::ReplayLimits{}.maxOutputBytes;
  const Case cases[] = {
      {"while :; do :; done", 1, 60, plenty, Kind::Refused, "the replay ran past its CPU limit"},
      {"exec sleep 600", 60, 1, plenty, Kind::Refused, "the replay ran past its time limit"},
      {"exec yes", 60, 60, 100000, Kind::Failed, "the replayer printed too much"},
  };
  for (const Case& c : cases) {
    board::ReplayLimits limits;
    limits.cpuSeconds = c.cpuSeconds;
    limits.wallSeconds = c.wallSeconds;
    limits.maxOutputBytes = c.maxOutputBytes;
    const ReplayVerdict v = Replay(leaves + c.then, limits);
    EXPECT_EQ(v.kind, c.kind) << c.then;
    EXPECT_EQ(v.reason, c.reason) << c.then;
    EXPECT_TRUE(std::filesystem::is_empty(work_.path()))
        << c.then << ": a killed replay left its folder";
  }
}

TEST_F(ReplayProcessTest, TheReplayerSeesOnlyTheRecordingInAFolderOfItsOwn) {
  ::setenv("TIDELARK_BOARD_DB", "postgresql://board:s3cret@db/board", 1);
  ::setenv("PGPASSWORD", "s3cret", 1);
  const ReplayVerdict v = Replay(
      "test \"$(cat \"$1\")\" = \"$(printf 'seed 1\\nframes 9')\" || exit 3\n"
      "test \"$(dirname \"$1\")\" = \"$PWD\" || exit 4\n"
      "test \"$TMPDIR\" = \"$PWD\" || exit 7\n"
      "touch \"$TMPDIR/left-behind\"\n"
      "env | grep -q s3cret && exit 5\n"
      "test -e /proc/self/fd/3 && exit 6\n"
      "echo \"result ok score=1 frames=9 version=$(basename \"$PWD\" | cut -c1-15)\"");
  ::unsetenv("TIDELARK_BOARD_DB");
  ::unsetenv("PGPASSWORD");
  ASSERT_EQ(v.kind, Kind::Accepted) << v.reason;
  EXPECT_EQ(v.version, "tidelark-replay");
  EXPECT_TRUE(std::filesystem::is_empty(work_.path())) << "the replay's folder is left behind";
}

TEST_F(ReplayProcessTest, AMissingReplayerIsAFailureOfTheServerNotARefusal) {
  const ReplayVerdict v =
      board::ReplayProcess(scratch_.file("nothing-here"), work_.path(), {}).replay("frames 1\n");
  EXPECT_EQ(v.kind, Kind::Failed);
  EXPECT_NE(v.reason.find("could not be started"), std::string::npos) << v.reason;
}

}  // namespace
}  // namespace tl::test
