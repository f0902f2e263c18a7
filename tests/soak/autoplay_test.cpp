// Autoplay plays well enough to prove the game: it clears stage 1 nearly always.
#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/game_app.h"
#include "app/player_record.h"
#include "harness.h"
#include "scenes/game/run_seed.h"
#include "scenes/game/scene_game.h"

namespace tl {
namespace {

/// Plays one run of the stage from a fresh run scene; the score reached (the target when the
/// stage was cleared), and whether it was cleared.
std::pair<int, bool> playOneRun(int stage, long seed) {
  testing::Harness h([] { return new GameApp(); });
  setRunSeedOverride(seed);
  g_iStageNumber = stage;
  g_lastUnlockStageNumber = stage;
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
  bool cleared = game->isGameOver && game->score == game->stageTargetScore;
  return {game->score, cleared};
}

TEST(Autoplay, ClearsStageOneNearlyAlways) {
  int clears = 0;
  for (long seed = 1; seed <= 10; ++seed) clears += playOneRun(1, seed).second;
  EXPECT_GE(clears, 9) << "stage 1 cleared " << clears << " times of 10";
}

TEST(Autoplay, ReachesDeepIntoLaterStages) {
  for (int stage : {5, 10, 15}) {
    auto [score, cleared] = playOneRun(stage, 7);
    g_iStageNumber = stage;
    int start = (stage * 50 - 50) * (stage * 5 + 100) / 100;
    int target = stage * 50 * (stage * 5 + 105) / 100;
    std::printf("autoplay stage %d: %d%% of the stage%s\n", stage,
                (score - start) * 100 / (target - start), cleared ? " (cleared)" : "");
    EXPECT_GT(score - start, (target - start) / 4) << "stage " << stage;
  }
}

}  // namespace
}  // namespace tl
