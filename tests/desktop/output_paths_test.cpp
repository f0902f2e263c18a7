// What a run writes never lands on the save, the script or another output: --record and
// --screenshot are refused there before anything is opened, and a script's screenshots are new
// files below one folder.
#include "desktop/output_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "engine/core/key_value_store.h"
#include "record/player_record.h"
#include "tests/desktop/program_run.h"
#include "tests/harness/scratch_dir.h"

namespace tl::desktop::test {
namespace {

// Lays out the files a misplaced output would destroy, then lets each test compare them after
// every run. The program is started in dir_, so relative paths in the cases start there, and its
// save folder is dir_/save.
class OutputPathsRun : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    ASSERT_EQ(mkdir((dir_ + "/save").c_str(), 0755), 0);
    engine::KeyValueStore::Entries record = {
        {"COIN", {engine::KeyValueStore::Entry::Kind::Integer, 5000}},
        {"LASTUNLOCKSTAGE", {engine::KeyValueStore::Entry::Kind::Integer, 40}}};
    // The stream is a temporary, closed at the end of the statement, so the record is complete on
    // disk when save_ is read back from it.
    std::ofstream(dir_ + "/save/player.rec")
        << engine::KeyValueStore::serialize(record, PlayerStoreConfig().formatName);
    save_ = slurp(dir_ + "/save/player.rec");
    std::ofstream(dir_ + "/play.txt") << "frames 2\n";
    std::ofstream(dir_ + "/mine.png") << "the player's own picture";
  }
  // The record, a script and the player's picture are as they were.
  void expectUntouched(const std::string& what) {
    EXPECT_EQ(slurp(dir_ + "/save/player.rec"), save_) << what;
    EXPECT_EQ(slurp(dir_ + "/play.txt"), "frames 2\n") << what;
    EXPECT_EQ(slurp(dir_ + "/mine.png"), "the player's own picture") << what;
  }
  std::string save_;
};

TEST_F(OutputPathsRun, AnOutputOnTheSaveTheScriptOrAnotherOutputIsRefusedBeforeItIsOpened) {
  ASSERT_EQ(symlink("save/player.rec", (dir_ + "/link.rec").c_str()), 0);
  // The target does not exist yet, but opening this link for writing would create it inside the
  // save folder, so a link has to be followed even when it leads to nothing.
  ASSERT_EQ(symlink("save/none.rec", (dir_ + "/dangling.rec").c_str()), 0);
  ASSERT_EQ(symlink("save", (dir_ + "/saves").c_str()), 0);
  // A hard link is a second name for the same file with no link to follow, so comparing resolved
  // paths cannot reveal it; the files themselves have to be compared.
  ASSERT_EQ(link((dir_ + "/play.txt").c_str(), (dir_ + "/same.txt").c_str()), 0);
  const std::string script = "--headless --script play.txt ";
  const struct {
    std::string args, says;
  } cases[] = {
      {"--headless --frames 1 --record save/player.rec", "inside the save folder"},
      {"--headless --frames 1 --record save/new.rec", "inside the save folder"},
      {"--headless --frames 1 --record link.rec", "inside the save folder"},
      {"--headless --frames 1 --record dangling.rec", "inside the save folder"},
      {"--headless --frames 1 --record saves/../save/player.rec", "inside the save folder"},
      {"--headless --frames 1 --screenshot save/player.rec", "inside the save folder"},
      {"--headless --frames 1 --screenshot saves/player.rec.bak", "inside the save folder"},
      {script + "--record play.txt", "--script"},
      {script + "--record ./play.txt", "the --script's file"},
      {script + "--record same.txt", "the --script's file"},
      {script + "--record out.rec --screenshot out.rec", "the --record's file"},
      {script + "--record mine.png --screenshot ./mine.png", "the --record's file"},
  };
  for (const auto& c : cases) {
    RunResult r = runProgram(c.args);
    EXPECT_NE(r.exitCode, 0) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    expectUntouched(c.args);
    struct stat st;
    // With --record out.rec --screenshot out.rec, the first option is acceptable alone. That
    // out.rec is still missing shows the clash was found before the recording was opened.
    EXPECT_NE(stat((dir_ + "/out.rec").c_str(), &st), 0) << c.args << ": nothing opened";
    EXPECT_NE(stat((dir_ + "/save/new.rec").c_str(), &st), 0) << c.args;
    EXPECT_NE(stat((dir_ + "/save/none.rec").c_str(), &st), 0) << c.args;
  }
}

TEST_F(OutputPathsRun, AScriptsScreenshotsAreNewFilesBelowTheOutputFolder) {
  ASSERT_EQ(mkdir((dir_ + "/shots").c_str(), 0755), 0);
  // A picture written through this link would replace mine.png under another name.
  ASSERT_EQ(symlink("../mine.png", (dir_ + "/shots/escape.png").c_str()), 0);
  // A shot's path counts from the output folder, which is the test's own folder unless
  // --output-dir names another. With shots, a.png becomes shots/a.png and ../mine.png is the
  // player's picture. Nothing here makes the folder deeper, so the run has to. Without it,
  // script.txt is the very script being run.
  const struct {
    std::string shot, extra;
    bool writes;
  } cases[] = {
      {"save/player.rec", "", false},
      {"save/title.png", "", false},
      {"mine.png", "", false},
      {"script.txt", "", false},
      {"play.txt", "", false},
      {"../outside.png", "", false},
      {"/tmp/anywhere.png", "", false},
      {"shots/escape.png", "", false},
      {"a.png", "--output-dir shots", true},
      {"deeper/b.png", "--output-dir shots", true},
      {"../mine.png", "--output-dir shots", false},
      {"c.png", "", true},
  };
  for (const auto& c : cases) {
    // The dump comes after the screenshot, so one dump means the script got past it and none means
    // it stopped there.
    RunResult r = run("frames 2\nscreenshot " + c.shot + "\ndump\n", c.extra);
    EXPECT_EQ(r.exitCode, c.writes ? 0 : 1) << c.shot << " " << c.extra << "\n" << r.err;
    EXPECT_EQ(r.err.find("tidelark:"), std::string::npos) << r.err;
    EXPECT_EQ(r.dumps.size(), c.writes ? 1u : 0u) << c.shot << ": a refusal stops the script";
    expectUntouched(c.shot);
  }
  struct stat st;
  for (const char* written : {"/shots/a.png", "/shots/deeper/b.png", "/c.png"})
    EXPECT_EQ(stat((dir_ + written).c_str(), &st), 0) << written;
  EXPECT_NE(stat("/tmp/anywhere.png", &st), 0);
  EXPECT_NE(stat((dir_ + "/outside.png").c_str(), &st), 0);

  RunResult again = run("frames 1\nscreenshot d.png\nframes 1\nscreenshot d.png\ndump\n");
  EXPECT_EQ(again.exitCode, 0) << "a picture of this run may be taken again\n" << again.err;
  // This is a new process, so all it can know of the first d.png is that the file is there.
  RunResult later = run("frames 1\nscreenshot d.png\n");
  EXPECT_EQ(later.exitCode, 1) << "but not one an earlier run left";
  EXPECT_NE(later.err.find("already exists"), std::string::npos) << later.err;
}

TEST(ResolvedPath, LinksResolveAndDotsGoEvenWherePartOfThePathIsMissing) {
  tl::test::ScratchDir scratch;
  // The scratch folder may itself be reached through a link, so the expected paths are built on
  // its resolved form.
  const std::string real = resolvedPath(scratch.path());
  ASSERT_EQ(mkdir((real + "/a").c_str(), 0755), 0);
  // This link leads to the folder it is in, so here/here/a goes round twice and must still come
  // out as a.
  ASSERT_EQ(symlink(".", (real + "/here").c_str()), 0);
  ASSERT_EQ(symlink("a/missing", (real + "/dangling").c_str()), 0);
  // In not/x/../../a/y neither not nor x exists, so there is nothing to look up: the two steps up
  // cancel the two names and a/y is left. dangling/z becomes a/missing/z, since the link is
  // followed although its target is missing.
  const struct {
    std::string path, resolved;
  } cases[] = {
      {real + "/a/b/../c", real + "/a/c"},    {real + "/here/here/a", real + "/a"},
      {real + "/a/./x/./y", real + "/a/x/y"}, {real + "/dangling/z", real + "/a/missing/z"},
      {real + "/not/../a", real + "/a"},      {real + "/not/x/../../a/y", real + "/a/y"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolvedPath(c.path), c.resolved) << c.path;
  // The second argument is the folder a relative path starts from.
  EXPECT_EQ(resolvedPath("x/../y", real + "/a"), real + "/a/y");
  EXPECT_TRUE(isWithin(real + "/a/b", real + "/a"));
  // "/ab" begins with the text "/a" but is a sibling, so whole path parts have to match, not just
  // leading characters.
  EXPECT_FALSE(isWithin(real + "/ab", real + "/a"));
}

}  // namespace
}  // namespace tl::desktop::test
