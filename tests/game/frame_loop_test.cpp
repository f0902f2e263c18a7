// The frame update's guard and the order of a world frame.
#include "record/player_record.h"
#include "effects/particle_manager.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using FrameLoopTest = GameTest;

// The values a world frame would change. Two snapshots taken around some ticks are equal only if
// the background, opening shark, fish and score all stood still.
struct Snapshot {
  float background, cutscene, fishY;
  int score, tickCounter;
};

// The opening shark may already be gone, in which case -1 stands in for its position. The
// background is read without a check and must exist.
Snapshot Take(SceneGame* g) {
  engine::Node* shark = g->getChildByTag(kTagCutsceneShark);
  return {g->getChildByTag(kTagBackground)->getPositionX(), shark ? shark->getPositionX() : -1,
          g->fishSprite->getPositionY(), g->score, g->scoreTickCounter};
}

void ExpectStill(const Snapshot& a, const Snapshot& b, const char* when) {
  EXPECT_EQ(a.background, b.background) << when;
  EXPECT_EQ(a.cutscene, b.cutscene) << when;
  EXPECT_EQ(a.fishY, b.fishY) << when;
  EXPECT_EQ(a.score, b.score) << when;
  EXPECT_EQ(a.tickCounter, b.tickCounter) << when;
}

TEST_F(FrameLoopTest, NothingMovesBeforeTheStartWhilePausedOrWithTheShopOpen) {
  Launch();
  Snapshot before = Take(game);
  Tick(130);
  // 130 ticks are enough for the particle manager's timer to reach 2 while the world has not
  // moved, so the guard holds back the world but not that timer.
  ExpectStill(before, Take(game), "before the first touch");
  EXPECT_GE(ParticleManager::getInstance()->timeTick(), 2.0f)
      << "the one-second timer runs without a started run";

  Begin();
  game->PauseGame();
  before = Take(game);
  Tick(40);
  ExpectStill(before, Take(game), "paused");
  game->ResumeGame();

  engine::Node* panel = engine::Node::create();
  // The panel must be in the scene under this tag. With the shop flag set and no such child, the
  // frame logs the missing panel instead, as the next test shows.
  game->addChild(panel, kZItemShopPanel, kTagItemShopBg);
  game->isShopOpen = true;
  game->isCutsceneRunning = false;
  before = Take(game);
  Tick(40);
  ExpectStill(before, Take(game), "shop open");
  EXPECT_FALSE(harness->logContains("no shop bg")) << "the panel is there";

  // The run is ended before the shop flag is cleared, and no tick falls between the two, so the
  // snapshot still starts from a world at rest.
  game->isGameOver = true;
  game->isShopOpen = false;
  before = Take(game);
  Tick(40);
  ExpectStill(before, Take(game), "run over");
}

TEST_F(FrameLoopTest, ShopOpenWithoutItsPanelReopensIt) {
  Launch();
  Begin();
  game->isShopOpen = true;
  // Empties the log first, so the message found below must come from the single tick that follows.
  TakeLog();
  Tick();
  EXPECT_TRUE(harness->logContains("no shop bg!!!!!!!!!!!!!!!!"));
}

// The background moves 2 left per world frame: -2 after one, -1246 after 623. The 624th step would
// reach -1248, but the wrap puts the holder 1140 further right, at -108. The opening shark swims 3
// to the right per frame and is removed on its way.
TEST_F(FrameLoopTest, BackgroundWrapsAfter624WorldFramesAndTheOpeningSharkSwimsOff) {
  Launch();
  Begin();
  engine::Node* holder = game->getChildByTag(kTagBackground);
  engine::Node* shark = game->getChildByTag(kTagCutsceneShark);
  const float sharkX = shark->getPositionX();
  Tick();
  EXPECT_FLOAT_EQ(holder->getPositionX(), -2);
  EXPECT_FLOAT_EQ(shark->getPositionX(), sharkX + 3);
  game->shieldTimer = 100000;  // keep the fish alive for the long stretch
  Tick(622);
  EXPECT_FLOAT_EQ(holder->getPositionX(), -1246);
  EXPECT_FALSE(harness->logContains("RESET BACKGROUND PARALLAX..."));
  Tick();
  EXPECT_FLOAT_EQ(holder->getPositionX(), -108);
  EXPECT_EQ(harness->logCount("RESET BACKGROUND PARALLAX..."), 1);
  EXPECT_EQ(game->getChildByTag(kTagCutsceneShark), nullptr)
      << "the opening shark is gone once past W + twice its width";
}

// Both thresholds are measured from the stage's starting score, not from zero. Ten above brings
// nothing, 11 brings a special enemy but no coin, and 21 brings a coin.
TEST_F(FrameLoopTest, GeneratorsStartAtTheirThresholdsAndRunBeforeMovement) {
  g_iStageNumber = 4;
  Launch();
  Begin();
  game->score = game->stageStartScore + 10;
  Tick();
  EXPECT_EQ(game->getChildByTag(kTagShrimp), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagBlowfish), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagOctopus), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagCoin), nullptr);

  game->score = game->stageStartScore + 11;
  Tick();
  engine::Node* enemy = nullptr;
  // The kind is drawn at random on this stage, so whichever of the three tags is present is
  // accepted.
  for (int tag : {kTagShrimp, kTagBlowfish, kTagOctopus}) {
    if (!enemy) enemy = game->getChildByTag(tag);
  }
  ASSERT_NE(enemy, nullptr) << "11 above the stage start brings a special enemy";
  // Made at W + w, then moved once in the same frame.
  EXPECT_FLOAT_EQ(enemy->getPositionX(), 1024 + enemy->getContentSize().width - 5);
  EXPECT_EQ(game->getChildByTag(kTagCoin), nullptr);

  game->score = game->stageStartScore + 21;
  // With 2 coins already counted, the coin made in this tick also sets off the shell generator,
  // and the count returns to 0.
  game->coinsSinceShell = 2;
  // Read before the tick, so the check depends on the advance of one and not on the row's starting
  // value.
  const int rowBefore = shellRowIndex;
  Tick();
  EXPECT_NE(game->getChildByTag(kTagCoin), nullptr);
  EXPECT_EQ(game->coinsSinceShell, 0);
  EXPECT_EQ(shellRowIndex, rowBefore + 1) << "the shell generator ran in the same frame";
}

// Stage 15 is the first with a second barrier. From 59, one tick raises the counter to 60 without
// a spawn. The next makes the barrier shark and resets the counter to 0.
TEST_F(FrameLoopTest, SecondBarrierOnTheSixtyFirstSpawnAndNoBarriersNearTheTarget) {
  g_iStageNumber = 15;
  Launch();
  Begin();
  game->barrierCounter = 59;
  Tick();
  EXPECT_EQ(game->barrierCounter, 60);
  EXPECT_EQ(game->getChildByTag(kTagBarrierShark), nullptr);
  Tick();
  EXPECT_EQ(game->barrierCounter, 0);
  EXPECT_NE(game->getChildByTag(kTagBarrierShark), nullptr);

  // Clears the units made above, so that the null checks at the end speak for the last tick alone.
  game->RemoveAllObjects();
  game->removeChildByTag(kTagBarrierShark);
  game->score = game->stageTargetScore - 2;
  // At 60 the next barrier call would spawn at once, as it did above. A counter still at 60 shows
  // that the frame skipped even the counting.
  game->barrierCounter = 60;
  Tick();
  EXPECT_EQ(game->barrierCounter, 60) << "no barrier call in the last two metres";
  EXPECT_EQ(game->getChildByTag(kTagShark), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagTree), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagBarrierShark), nullptr);
}

// The counter climbs from 0 to 30 over thirty frames with the score unchanged. The 31st frame adds
// one to the score and sets the counter back to 0.
TEST_F(FrameLoopTest, ScoreTicksOnEveryThirtyFirstWorldFrame) {
  Launch();
  Begin();
  const int start = game->score;
  Tick(30);
  EXPECT_EQ(game->score, start);
  EXPECT_EQ(game->scoreTickCounter, 30);
  Tick();
  EXPECT_EQ(game->score, start + 1);
  EXPECT_EQ(game->scoreTickCounter, 0);
}

// If collisions were tested before the course moved, the coin would still be clear of the fish in
// this single tick and would stay in the scene uncounted.
TEST_F(FrameLoopTest, CollisionsSeeTheCourseAfterItMoved) {
  Launch();
  Begin();
  // A coin just out of reach of the fish box before the move, touching it after.
  const engine::Rect fish = game->fishSprite->getBoundingBox();
  engine::Sprite* coin =
      Place("image/coin_1.png", kTagCoin, kZCollectibles, fish.getMaxX() + 5, fish.getMinY());
  game->coinSprite = coin;
  // The coin count is compared with its value before the tick, so coins already held do not
  // matter.
  const int coins = g_coinCount;
  Tick();
  EXPECT_EQ(game->getChildByTag(kTagCoin), nullptr);
  EXPECT_EQ(g_coinCount, coins + 1);
}

}  // namespace
}  // namespace tl::test
