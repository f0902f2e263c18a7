// Two copies of the program on one save folder: the first holds the folder's lock and saves,
// the second plays the same way but writes nothing and says why.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "program_run.h"

namespace {

using tl::desktop::test::RunResult;

class SaveLockRun : public tl::desktop::test::ProgramRun {
 protected:
  // Whether some process holds a flock on the file (seen in the kernel's table of locks).
  static bool flockHeld(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      std::istringstream f(line);
      std::string id, kind, mode, access, pid, where;
      f >> id >> kind >> mode >> access >> pid >> where;
      const size_t colon = where.rfind(':');
      if (kind == "FLOCK" && colon != std::string::npos &&
          where.substr(colon + 1) == std::to_string(st.st_ino))
        return true;
    }
    return false;
  }
};

TEST_F(SaveLockRun, TheSecondCopyPlaysWithoutSavingWhileTheFirstHoldsTheFolder) {
  if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "no table of locks to wait on";
  const std::string save = dir_ + "/save";
  // The first copy takes the lock, then waits for its script on stdin.
  const std::string first = "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(TIDELARK_PROGRAM) +
                            "' --save-dir '" + save + "' --headless --script - >'" + dir_ +
                            "/first.out' 2>'" + dir_ + "/first.err'";
  FILE* script = ::popen(first.c_str(), "w");
  ASSERT_NE(script, nullptr);
  // Waits for a state, not for a time: the bound only keeps a broken build from hanging.
  bool held = false;
  for (int i = 0; i < 6000 && !held; ++i) {
    held = flockHeld(save + "/save.lock");
    if (!held) ::usleep(10000);
  }
  if (!held) ::pclose(script);
  ASSERT_TRUE(held) << "the first copy never locked its save folder";

  RunResult second = run("set COIN 777\nbackground\nforeground\nframes 2\n");
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.err.find("another copy holds"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("without saving"), std::string::npos) << second.err;
  EXPECT_FALSE(std::ifstream(save + "/player.rec")) << "the second copy wrote the save";

  ::fputs("set COIN 555\nbackground\nforeground\nframes 2\n", script);
  const int status = ::pclose(script);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(dir_ + "/first.err");
  EXPECT_EQ(slurp(dir_ + "/first.err").find("without saving"), std::string::npos);
  EXPECT_NE(slurp(save + "/player.rec").find("i COIN 555\n"), std::string::npos)
      << "the holder saved";

  RunResult after = run("background\nforeground\nframes 1\n");
  EXPECT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.err.find("without saving"), std::string::npos)
      << "the lock went with the first copy: " << after.err;
}

}  // namespace
