// RANKING in the real program: the panel shows over the title in the frame the game draws, the
// game stands still under it, and the back key or its close button takes it away with the title
// as it was.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "png_image.h"
#include "program_run.h"

namespace {

using tl::desktop::test::Json;
using tl::desktop::test::RunResult;

// The panel's navy at the middle of the screen (its fill over the shade).
bool panelAt(const tl::desktop::test::Image& frame, int x, int y) {
  const uint32_t v = frame.at(x, y);
  const int r = int((v >> 16) & 255), g = int((v >> 8) & 255), b = int(v & 255);
  return std::abs(r - 10) <= 12 && std::abs(g - 30) <= 12 && std::abs(b - 56) <= 12;
}

class RankingPanelRun : public tl::desktop::test::ProgramRun {};

TEST_F(RankingPanelRun, OpensOverTheTitleAndEitherWayOfClosingGivesTheTitleBack) {
  // The close button's middle on the design screen (y up).
  for (const std::string& closing : {std::string("key back"), std::string("tap 816 526")}) {
    const std::string at = dir_ + "/" + std::to_string(closing.size());
    RunResult r = run("frames 30\nscreenshot " + at + "title.png\ndump\n" +
                          "tap image=image/menu_ranking.png\ndump\nscreenshot " + at +
                          "open.png\nframes 120\ndump\n" + closing + "\nframes 1\nscreenshot " +
                          at + "closed.png\ndump\nframes 30\nexpect scene == SceneTitle\n",
                      "--log-level debug --output-dir '" + dir_ + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_NE(r.err.find("desktop host: leaderboard, best score 0"), std::string::npos)
        << "the host's own line stays";
    tl::desktop::test::Image title(at + "title.png"), open(at + "open.png"),
        closed(at + "closed.png");
    ASSERT_TRUE(title.s && open.s && closed.s) << IMG_GetError();
    EXPECT_FALSE(panelAt(title, 512, 320));
    EXPECT_TRUE(panelAt(open, 512, 320)) << "no panel over the title after RANKING";
    EXPECT_FALSE(panelAt(closed, 512, 320)) << "the panel stayed after " << closing;
    // Two seconds under the panel changed nothing of the game.
    EXPECT_EQ(r.dumps[1]["nodes"], r.dumps[2]["nodes"]);
    EXPECT_EQ(r.dumps[1]["record"], r.dumps[2]["record"]);
    EXPECT_EQ(r.dumps[3]["scene"], "SceneTitle") << closing;
  }
}

}  // namespace
