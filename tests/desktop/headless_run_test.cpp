// Whole runs of the tidelark program, headless: no display and no sound device needed.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "png_image.h"
#include "program_run.h"

namespace {

using tl::desktop::test::Json;
using tl::desktop::test::RunResult;

// Adds one helper to the shared fixture: a script played twice with different arguments, so that a
// test can compare the two results dump by dump. It checks exit codes and dump counts itself, so a
// caller that asserts on it can index dumps up to the count it asked for.
class HeadlessRun : public tl::desktop::test::ProgramRun {
 protected:
  // The script run twice, the save removed in between: with first's arguments, then second's;
  // both must finish and dump `dumps` times.
  ::testing::AssertionResult runTwice(const std::string& script, const std::string& first,
                                      const std::string& second, size_t dumps, RunResult* a,
                                      RunResult* b) {
    *a = run(script, first);
    // The script changes the record, so without this the second run would start from what the
    // first one saved and could differ for that reason alone.
    removeSave();
    *b = run(script, second);
    // The exit code is looked at before the dump count, because a script that stopped early also
    // has too few dumps and its error text explains more.
    for (const RunResult* r : {a, b}) {
      if (r->exitCode != 0)
        return ::testing::AssertionFailure() << "exit " << r->exitCode << ": " << r->err;
      if (r->dumps.size() != dumps)
        return ::testing::AssertionFailure()
               << r->dumps.size() << " dumps, not " << dumps << ": " << r->out;
    }
    return ::testing::AssertionSuccess();
  }
};

using tl::desktop::test::Image;

::testing::AssertionResult sameColour(uint32_t got, uint32_t want) {
  // Compares the three low bytes one at a time and ignores the top one. Each may be off by up to
  // 6: 0x102030 matches 0x162030 but not 0x172030.
  for (int shift : {0, 8, 16}) {
    int a = int((got >> shift) & 255), b = int((want >> shift) & 255);
    if (std::abs(a - b) > 6)
      return ::testing::AssertionFailure() << std::hex << "saw 0x" << got << ", expected 0x" << want
                                           << " (the image's own pixel)";
  }
  return ::testing::AssertionSuccess();
}

TEST_F(HeadlessRun, TitleScreenshotAndDumpShowTheTitleScene) {
  // No frames run between the dump and the screenshot, so the box read from one can be looked up
  // in the other.
  RunResult r = run("frames 30\ndump\nscreenshot " + dir_ +
                    "/title.png\nexpect scene == SceneTitle\n"
                    "expect node[image=image/menu_play.png] exists\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u) << r.out;
  const Json& d = r.dumps[0];
  EXPECT_EQ(d["frame"], 30);
  EXPECT_EQ(d["scene"], "SceneTitle");
  EXPECT_TRUE(d["record"]["COIN"].is_number_integer()) << d["record"];
  EXPECT_TRUE(d["record"]["SFX"].is_boolean()) << d["record"];
  EXPECT_TRUE(d["record"]["HEARTRESTORETIME"].is_number()) << d["record"];
  EXPECT_EQ(d["globals"]["g_SceneIndex"], 0);
  EXPECT_EQ(d["globals"]["g_CurrentScene"], false);
  EXPECT_TRUE(d["stored"].is_object());
  EXPECT_TRUE(d["audio"].is_array());
  EXPECT_TRUE(d["host"].is_array());
  EXPECT_FALSE(d["log"].empty()) << "the start-up lines since launch";
  ASSERT_FALSE(d["nodes"].empty());

  // The play button: where the dump says it is, the screenshot shows the button's own image.
  const Json* play = nullptr;
  // Walks the tree depth first and keeps the first match. It is a std::function because the lambda
  // has to call itself by name. The pointer it stores leads into r.dumps, so r must stay alive and
  // unchanged while play is used.
  std::function<void(const Json&)> find = [&](const Json& nodes) {
    for (const Json& n : nodes) {
      if (!play && n.value("image", "") == "image/menu_play.png") play = &n;
      find(n["children"]);
    }
  };
  find(d["nodes"]);
  ASSERT_NE(play, nullptr);
  const Json& box = (*play)["box"];
  double left = box[0], bottom = box[1], width = box[2], height = box[3];

  Image shot(dir_ + "/title.png");
  ASSERT_NE(shot.s, nullptr) << IMG_GetError();
  EXPECT_EQ(shot.s->w, 1024);
  EXPECT_EQ(shot.s->h, 640);
  // Every fourth pixel each way gives 256 by 160 samples, enough to tell a drawn scene from a flat
  // fill.
  std::set<uint32_t> colours;
  for (int y = 0; y < 640; y += 4)
    for (int x = 0; x < 1024; x += 4) colours.insert(shot.at(x, y));
  EXPECT_GT(colours.size(), 50u) << "the screenshot is blank or nearly so";

  Image button(std::string(TIDELARK_ASSET_DIR) + "/image/menu_play.png");
  ASSERT_NE(button.s, nullptr);
  // The loop below maps the image's pixels one to one onto the screenshot, which holds only when
  // the button is not scaled.
  ASSERT_NEAR(width, button.s->w, 1) << "drawn at scale 1";
  for (double fy : {0.25, 0.5, 0.75}) {
    int ix = button.s->w / 2, iy = int(button.s->h * fy);  // image rows run downwards
    // The box is measured from the bottom of the screen, the screenshot's rows from the top. With
    // bottom 100 and height 80 the button's top row is 640 - 180 = 460, so image row 40 is looked
    // up at row 500.
    int sx = int(left + ix), sy = int(640 - (bottom + height) + iy);
    EXPECT_TRUE(sameColour(shot.at(sx, sy), button.at(ix, iy))) << "at " << fy << " of the button";
  }
}

// A set changes the record at once, but the stored copy has no COIN until the program goes to the
// background.
TEST_F(HeadlessRun, TapsFindButtonsAndTheRecordReachesTheDisk) {
  RunResult r =
      run("set COIN 150\n"
          "expect record.COIN == 150\n"
          "expect stored.COIN absent\n"
          "background\n"
          "expect stored.COIN == 150\n"
          "foreground\n"
          "frames 10\n"
          "tap image=image/menu_play.png\n"
          "frames 60\n"
          "expect scene == SceneStageSelect\n"
          "expect globals.g_SceneIndex == 1\n"
          "dump\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ASSERT_EQ(r.dumps.size(), 1u);
  // The set, expect, background and foreground commands add nothing to the frame count.
  EXPECT_EQ(r.dumps[0]["frame"], 72) << "10 frames, a tap of two, 60 frames";
  EXPECT_EQ(r.dumps[0]["stored"]["COIN"], 150);
}

TEST_F(HeadlessRun, AFailedExpectExitsOneWithTheLine) {
  RunResult r = run("frames 2\n# comment\nexpect record.COIN == 12345\nframes 1\ndump\n");
  EXPECT_EQ(r.exitCode, 1);
  // The comment line counts too, so the number in the message matches the script as written. The
  // text is matched only up to "is", which leaves the actual coin count open.
  EXPECT_NE(r.err.find("script line 3: expect record.COIN == 12345: record.COIN is"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.dumps.empty()) << "the script stops at the failing line";
}

TEST_F(HeadlessRun, ABadCommandStopsTheScriptBeforeItStarts) {
  RunResult r = run("dump\nframes 1\nwiggle 3\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("wiggle"), std::string::npos) << r.err;
  EXPECT_TRUE(r.dumps.empty()) << "nothing ran: " << r.out;
}

TEST_F(HeadlessRun, ATapOnNothingFailsClearly) {
  RunResult r = run("frames 2\ntap label=NO SUCH BUTTON\n");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no visible node with label=NO SUCH BUTTON"), std::string::npos) << r.err;
}

TEST_F(HeadlessRun, NoRenderRunsTheGameButTakesNoScreenshot) {
  RunResult r = run("frames 5\ndump\nscreenshot " + dir_ + "/x.png\n", "--no-render");
  EXPECT_EQ(r.exitCode, 1);
  // The dump comes before the refused screenshot, so it shows that the game itself ran without
  // drawing.
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0]["scene"], "SceneTitle");
  EXPECT_NE(r.err.find("--no-render"), std::string::npos) << r.err;
}

TEST_F(HeadlessRun, TheSameScreenIsLaidOutAlikeDrawnOrNot) {
  const std::string script =
      "set FIRSTGIFT true\nset COIN 4780\nframes 10\ndump\ntap image=image/menu_play.png\n"
      "frames 60\ndump\ntap label=1\nframes 90\nexpect scene == SceneGame\ndump\n";
  RunResult drawn, counted;
  // Both runs share a seed, which leaves drawing as the only difference between their arguments.
  // The dumps are taken before the first tap, after the menu tap and in the game.
  ASSERT_TRUE(runTwice(script, "--seed 3", "--seed 3 --no-render", 3, &drawn, &counted));
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(drawn.dumps[i]["nodes"], counted.dumps[i]["nodes"])
        << drawn.dumps[i]["scene"] << ": the software renderer and the null backend differ";
}

TEST_F(HeadlessRun, ASeededRunReplaysExactly) {
  const std::string script =
      "set FIRSTGIFT true\nframes 10\ntap image=image/menu_play.png\nframes 60\ntap label=1\n"
      "frames 90\nexpect scene == SceneGame\nhold 40\nframes 150\nhold 30\nframes 100\ndump\n";
  RunResult a, b;
  ASSERT_TRUE(runTwice(script, "--seed 7", "--seed 7", 1, &a, &b));
  // Guards the comparisons below: two runs that never got going could match without proving
  // anything about the holds.
  EXPECT_EQ(a.dumps[0]["scene_fields"]["isGameStarted"], true);
  EXPECT_EQ(a.dumps[0]["scene_fields"], b.dumps[0]["scene_fields"]);
  EXPECT_EQ(a.dumps[0]["nodes"], b.dumps[0]["nodes"]);
  EXPECT_EQ(a.dumps[0]["audio"], b.dumps[0]["audio"]);
}

TEST_F(HeadlessRun, TheReadmeScriptMakesItsPicture) {
  std::string script = slurp(std::string(TIDELARK_SCRIPT_DIR) + "/run_in_progress.txt");
  ASSERT_FALSE(script.empty());
  // Run from the repository root, where docs/ is; the screenshot makes its own last folder.
  ASSERT_EQ(mkdir((dir_ + "/docs").c_str(), 0755), 0);
  // The command is put together here because it has to start in dir_, where the script's relative
  // screenshot path then lands. The program and script paths must therefore still resolve after
  // the cd.
  std::string cmd = "cd '" + dir_ + "' && '" + TIDELARK_PROGRAM +
                    "' --headless --seed 7 --save-dir '" + dir_ + "/save' --script '" +
                    TIDELARK_SCRIPT_DIR + "/run_in_progress.txt' --log-level off >/dev/null 2>'" +
                    dir_ + "/err'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(dir_ + "/err");
  Image shot(dir_ + "/docs/screenshots/run.png");
  ASSERT_NE(shot.s, nullptr) << "the screenshot's folder is made when missing";
  EXPECT_EQ(shot.s->w, 1024);
}

TEST_F(HeadlessRun, AScreenshotThatCannotBeWrittenFailsTheRun) {
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {"/dev/full", "a script writes screenshots only below"},
      {dir_ + "/no/such/shot.png", "does not exist"},
  };
  // The first path is refused for where it lies, the second because more than its last folder is
  // missing.
  for (const Case& c : cases) {
    RunResult r = run("frames 2\nscreenshot " + c.path + "\ndump\n");
    EXPECT_EQ(r.exitCode, 1) << c.path;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_TRUE(r.dumps.empty()) << "the script stops at the screenshot";
  }
  struct stat st {};
  EXPECT_NE(stat((dir_ + "/no").c_str(), &st), 0) << "no folder is built two levels down";

  RunResult made = runProgram("--headless --frames 2 --screenshot '" + dir_ + "/new/a.png'");
  EXPECT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(stat((dir_ + "/new/a.png").c_str(), &st), 0) << "the one missing folder is made";
  // Given on the command line, /dev/full is not refused for its location. The write itself fails
  // there, since the device reports a full disk, and that has to reach the exit code.
  RunResult full = runProgram("--headless --frames 2 --screenshot /dev/full");
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.err.find("screenshot failed"), std::string::npos) << full.err;
}

TEST_F(HeadlessRun, OnlyAFileOrAPipeIsAScript) {
  struct Case {
    std::string args;
    const char* says;
  } cases[] = {
      {"--script '" + dir_ + "'", "is a directory"},
      {"--script /dev/zero", "is a device"},
      {"--script '" + dir_ + "/missing.txt'", "cannot read the script"},
      {"--script - </dev/zero", "line 1: a NUL byte"},
      {"--script - <'" + dir_ + "/long.txt'", "line 2: longer than 4096 bytes"},
  };
  std::ofstream(dir_ + "/long.txt") << "frames 1\n" << std::string(1 << 20, 'x') << "\n";
  // /dev/zero never ends. Named as a script it is turned away as a device; as standard input it
  // must be stopped at its first NUL byte, or the run would not finish.
  for (const Case& c : cases) {
    RunResult r = runProgram("--headless " + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST_F(HeadlessRun, APipedScriptRunsAsItIsRead) {
  const std::string fifo = dir_ + "/fifo";
  // Opening a pipe for writing blocks until a reader opens it, so the printf below runs in the
  // background. In the foreground the shell would wait there and never start the program.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The writer is started by the same shell; the program opens the pipe and reads it to the end.
  RunResult r = runProgram("--headless --script '" + fifo + "'",
                           "(printf 'frames 3\\ndump\\nwiggle\\n' >'" + fifo +
                               "' &) ; env -u DISPLAY -u WAYLAND_DISPLAY");
  EXPECT_EQ(r.exitCode, 1);
  // Unlike a script checked whole beforehand, a pipe's bad third line is met only after the first
  // two have run.
  ASSERT_EQ(r.dumps.size(), 1u) << "lines before the bad one ran: " << r.err;
  EXPECT_EQ(r.dumps[0]["frame"], 3);
  EXPECT_NE(r.err.find("line 3: unknown command"), std::string::npos) << r.err;
}

}  // namespace
