// Autoplay plays well enough to prove the game: it clears stage 1 nearly always and gets far into
// the late stages, where barrier sharks and jellyfish join and everything is bigger and faster.
#include "autoplay/autoplay.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/game_app.h"
#include "record/player_record.h"
#include "harness.h"
#include "scenes/game/run_seed.h"
#include "scenes/game/scene_game.h"

namespace tl {
namespace {

struct RunResult {
  int percent;  // of the stage's distance
  bool cleared;
};

/// Plays one run of the stage from a fresh run scene and a fresh record of a player who has
/// just unlocked it, so every run is the same whatever ran before it in the process.
RunResult playOneRun(int stage, long seed) {
  testing::Harness h([] { return new GameApp(); });
  ResetPlayerRecordToStaticStart();
  shellRowIndex = 0;
  shellRowY = 0;
  setRunSeedOverride(seed);
  g_iStageNumber = stage;
  g_lastUnlockStageNumber = stage;
  g_highscore = (stage * 50 - 50) * (stage * 5 + 100) / 100;  // where the stage starts
  g_firstGift = true;
  g_heartCount = 30;
  auto* director = engine::Director::getInstance();
  director->runWithScene(SceneGame::createScene());
  Autoplay autoplay;
  autoplay.setEnabled(true);
  SceneGame* game = dynamic_cast<SceneGame*>(director->getRunningScene()->getChildren().front());
  for (int f = 0; f < 60 * 60 * 10 && !game->isGameOver; ++f) {
    autoplay.beforeTick();
    h.step();
  }
  const int start = game->stageStartScore, target = game->stageTargetScore;
  return {(game->score - start) * 100 / (target - start),
          game->isGameOver && game->score == target};
}

TEST(Autoplay, ClearsStageOneNearlyAlways) {
  int clears = 0;
  for (long seed = 1; seed <= 10; ++seed) clears += playOneRun(1, seed).cleared;
  EXPECT_GE(clears, 9) << "stage 1 cleared " << clears << " times of 10";
}

TEST(Autoplay, ReachesDeepIntoLaterStages) {
  // Autoplay clears the stages up to 15. From stage 20 on a barrier shark, a jellyfish and a
  // tree can meet in a wall no fish gets through, so there most of each stage is enough, with
  // some of them cleared.
  int lateClears = 0;
  for (int stage : {5, 10, 15, 20, 25, 30, 40}) {
    const RunResult run = playOneRun(stage, 7);
    std::printf("autoplay stage %d: %d%% of the stage%s\n", stage, run.percent,
                run.cleared ? " (cleared)" : "");
    if (stage <= 15) {
      EXPECT_TRUE(run.cleared) << "stage " << stage << ": " << run.percent << "%";
    } else {
      EXPECT_GE(run.percent, 50) << "stage " << stage;
      lateClears += run.cleared;
    }
  }
  EXPECT_GE(lateClears, 2) << "stages 20 to 40 cleared " << lateClears << " times of 4";
}

}  // namespace
}  // namespace tl
