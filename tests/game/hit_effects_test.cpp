// The ink overlay's lifetime, the eaten bursts and the fish's two looks.
#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using HitEffectsTest = GameTest;

// An octopus placed so that it meets the fish after this frame's leftward step.
void FeedOctopus(GameTest& t, SceneGame* g) {
  engine::Sprite* octopus = t.Place("image/octopus1.png", kTagOctopus, kZCollectibles, 0, 0);
  // With the fish at x 180 and a speed of 5 the octopus starts at 185, and a step of 5 brings it
  // to 180. The 0, 0 given to Place is just a stopgap.
  octopus->setPosition(g->fishSprite->getPositionX() + g->scrollSpeed,
                       g->fishSprite->getPositionY());
  // Place adds the child under its tag but sets none of the scene's own pointers, so this one is
  // set by hand.
  g->octopusSprite = octopus;
}

TEST_F(HitEffectsTest, InkOverlayLastsOneHundredActiveFramesAndARepeatRestartsIt) {
  Launch();
  Begin();
  FeedOctopus(*this, game);
  Tick();
  ASSERT_NE(game->getChildByTag(kTagBlackout), nullptr);
  EXPECT_EQ(game->blackoutTimer, 99) << "the frame of the octopus counts";
  EXPECT_FLOAT_EQ(game->blackoutSprite->getScaleY(), 1.2f);
  EXPECT_EQ(game->blackoutSprite->getPosition(), engine::Vec2(1024, 0));
  EXPECT_EQ(game->blackoutSprite->getLocalZOrder(), kZBlackout);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/octopus.wav"});

  game->PauseGame();
  // Fifty frames would bring the timer down to 49 if the pause did not hold it.
  Tick(50);
  game->ResumeGame();
  EXPECT_EQ(game->blackoutTimer, 99) << "paused frames do not count";

  // These frames take the timer from 99 to 59, so the 99 read after the second octopus can come
  // from a new count alone.
  Tick(40);
  FeedOctopus(*this, game);
  Tick();
  EXPECT_EQ(CountTag(kTagBlackout), 1) << "a second octopus replaces the overlay";
  EXPECT_EQ(game->blackoutTimer, 99);
  // Counts 99 down to 1, the last value with the overlay still up; the next frame reaches 0 and
  // removes it.
  Tick(98);
  EXPECT_NE(game->getChildByTag(kTagBlackout), nullptr) << "still there on the 99th frame";
  Tick();
  EXPECT_EQ(game->getChildByTag(kTagBlackout), nullptr) << "gone on the 100th frame";
  EXPECT_EQ(game->blackoutTimer, 0);
}

TEST_F(HitEffectsTest, EatenBurstsPlayOnceWhereTheUnitWasAndRemoveThemselves) {
  Launch();
  Begin();
  engine::Sprite* shrimp = Place("image/shrimp1.png", kTagShrimp, kZCollectibles, 0, 0);
  shrimp->setPosition(400, 250);
  game->shrimpSprite = shrimp;
  // Called directly, so no collision is needed; the burst takes its place from shrimpSprite, which
  // is why that pointer is set first.
  game->ShrimpCollisionEffect();
  engine::Node* burst = game->getChildByTag(kTagShrimpEffect);
  ASSERT_NE(burst, nullptr);
  EXPECT_EQ(burst->getPosition(), engine::Vec2(400, 250));
  EXPECT_EQ(burst->getLocalZOrder(), kZCollectibles);
  game->isPaused = true;  // the burst runs in engine time, whatever the world does
  // At 60 frames a second 0.15 s is 9 frames: the burst is still there after 8 and gone after 12.
  Tick(8);
  EXPECT_NE(game->getChildByTag(kTagShrimpEffect), nullptr);
  Tick(4);
  EXPECT_EQ(game->getChildByTag(kTagShrimpEffect), nullptr) << "gone after 0.15 s";
}

TEST_F(HitEffectsTest, DeadLookHidesTheBubbleAndEndsTheItems) {
  Launch();
  Begin();
  // All three start from 40 so that the difference shows: FishDead cuts the magnet and the gun to
  // 1 but the shield straight to 0.
  game->magnetTimer = 40;
  game->gunTimer = 40;
  game->shieldTimer = 40;
  game->FishDead();
  EXPECT_FALSE(game->fishBubbleSprite->isVisible());
  EXPECT_EQ(game->magnetTimer, 1);
  EXPECT_EQ(game->gunTimer, 1);
  EXPECT_EQ(game->shieldTimer, 0);
  EXPECT_EQ(game->fishSprite->getNumberOfRunningActions(), 1);
  game->FishAlive();
  EXPECT_TRUE(game->fishBubbleSprite->isVisible());
  // Still one action after the switch back: a look added beside the old one, instead of replacing
  // it, would give two.
  EXPECT_EQ(game->fishSprite->getNumberOfRunningActions(), 1);
  Tick();
  EXPECT_EQ(game->fishSprite->getImagePath(), "image/fish1.png");
}

}  // namespace
}  // namespace tl::test
