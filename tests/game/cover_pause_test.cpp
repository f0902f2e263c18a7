// A covered game (the page's hint, panel, hidden tab, lost sound) pauses a run in progress at
// once, through the back key's own pause; anything that is not a run in progress is left alone.
#include "app/cover_pause.h"

#include "game_fixture.h"

namespace tl::test {
namespace {

using CoverPauseTest = GameTest;

TEST_F(CoverPauseTest, PausesARunningRunBeforeAnotherTickAsTheBackKeyWould) {
  Launch();
  Begin();
  Tick(5);
  TakeMusicOps();
  const long frames = long(engine::Director::getInstance()->getTotalFrames());
  const float distance = game->fishSprite->getPositionY();
  EXPECT_TRUE(pauseRunForCover());
  EXPECT_EQ(long(engine::Director::getInstance()->getTotalFrames()), frames) << "no tick ran";
  EXPECT_TRUE(game->isPaused);
  EXPECT_FALSE(game->pauseMenu->isVisible());
  for (int tag : {kTagPauseMark, kTagHomeMenu, kTagMiddleMenu, kTagRightMenu})
    EXPECT_EQ(CountTag(tag), 1) << "the pause screen's tag " << tag;
  EXPECT_EQ(TakeMusicOps(), std::vector<std::string>{"pauseMusic"});
  EXPECT_TRUE(TakeEffects().empty()) << "the back key's pause makes no click";
  Tick(30);
  EXPECT_FLOAT_EQ(game->fishSprite->getPositionY(), distance) << "the world stays frozen";
  EXPECT_FALSE(pauseRunForCover()) << "already paused: nothing more";
  EXPECT_EQ(CountTag(kTagPauseMark), 1);
}

TEST_F(CoverPauseTest, LeavesEverythingButARunInProgressAlone) {
  Launch();
  EXPECT_FALSE(pauseRunForCover()) << "a run not yet started";
  EXPECT_FALSE(game->isPaused);
  Begin();
  game->isGameOver = true;
  EXPECT_FALSE(pauseRunForCover()) << "a run that is over";
  EXPECT_FALSE(game->isPaused);
  engine::Director::getInstance()->runWithScene(engine::Scene::create());
  EXPECT_FALSE(pauseRunForCover()) << "another scene";
}

}  // namespace
}  // namespace tl::test
