// The server's folder for its replays: a live server's is never taken, a dead one's goes when
// the next server starts, and nothing else in the folder beside them is touched.
#include "board/scratch_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/harness/scratch_dir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using board::ScratchRoot;

TEST(ScratchRootTest, AFolderWhoseServerDiedGoesAndNothingElse) {
  ScratchDir base;
  // A server killed with -9: its folder and lock file stay, the lock held by nobody.
  fs::create_directories(base.file("tidelark-board-dead01/tidelark-replay-abcdef/save"));
  std::ofstream(base.file("tidelark-board-dead01/lock"));
  std::ofstream(base.file("tidelark-board-dead01/tidelark-replay-abcdef/run.txt")) << "frames 1";
  // Not ours: another name, no lock file, a link to a folder, a plain file of our name.
  fs::create_directories(base.file("tidelark-board-nolock"));
  fs::create_directories(base.file("tidelark-board-dead02-longer"));
  std::ofstream(base.file("tidelark-board-dead02-longer/lock"));
  fs::create_directories(base.file("elsewhere"));
  std::ofstream(base.file("elsewhere/lock"));
  fs::create_directory_symlink(base.file("elsewhere"), base.file("tidelark-board-linked"));
  std::ofstream(base.file("tidelark-board-afile"));

  {
    const ScratchRoot live(base.path());
    ASSERT_FALSE(live.path().empty());
    EXPECT_EQ(live.removedStale(), 1);
    EXPECT_FALSE(fs::exists(base.file("tidelark-board-dead01")));
    for (const char* kept : {"tidelark-board-nolock", "tidelark-board-dead02-longer", "elsewhere",
                             "elsewhere/lock", "tidelark-board-linked", "tidelark-board-afile"})
      EXPECT_TRUE(fs::exists(fs::symlink_status(base.file(kept)))) << kept;
    fs::create_directories(live.path() + "/tidelark-replay-123456");

    // A second server beside a running one leaves the running one's folder alone.
    const ScratchRoot twin(base.path());
    ASSERT_FALSE(twin.path().empty());
    EXPECT_NE(twin.path(), live.path());
    EXPECT_EQ(twin.removedStale(), 0);
    EXPECT_TRUE(fs::exists(live.path() + "/tidelark-replay-123456"));
  }
  // Both ended: their folders went with them, and only what was not ours is left.
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(base.path())) left.insert(e.path().filename());
  EXPECT_EQ(left, (std::set<std::string>{"elsewhere", "tidelark-board-afile",
                                         "tidelark-board-dead02-longer", "tidelark-board-linked",
                                         "tidelark-board-nolock"}));
}

TEST(ScratchRootTest, AFolderThatCannotBeMadeIsSaidSo) {
  ScratchDir base;
  const ScratchRoot root(base.file("no/such/folder"));
  EXPECT_TRUE(root.path().empty());
}

}  // namespace
}  // namespace tl::test
