// The course's leftward steps, the magnet's pull, the jellyfish's rise and the bullet's flight.
#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using ScrollingTest = GameTest;

TEST_F(ScrollingTest, SpeedFollowsTheStageUpToEighteen) {
  Launch();
  // The speed is the stage plus 4, up to 18: stage 13 gives 17, stage 14 reaches 18 and stage 40
  // stays there.
  for (auto [stage, speed] : {std::pair{1, 5}, {2, 6}, {13, 17}, {14, 18}, {40, 18}}) {
    g_iStageNumber = stage;
    game->AdjustEnemySpeedUp();
    EXPECT_EQ(game->scrollSpeed, speed) << "stage " << stage;
  }
}

TEST_F(ScrollingTest, MagnetPullsOnlyCoinsAheadAndWithin300) {
  Launch();
  Begin();
  game->magnetTimer = 10;
  game->scrollSpeed = 5;
  const engine::Vec2 fish = game->fishSprite->getPosition();
  struct Case {
    float dx, dy, moveY;
  };
  // A coin moves 10 towards the fish's height when it is ahead by more than 0 and less than 300
  // and its height differs by less than 300. The limits are strict: 299 is pulled and 300 is not.
  // The step is not shortened near the fish, so a coin 1 above it ends 9 below.
  for (const Case& c : {Case{299, 299, -10}, Case{299, -299, 10}, Case{100, 1, -10},
                        Case{100, 0, 0}, Case{0, 50, 0}, Case{-20, 50, 0}, Case{300, 50, 0},
                        Case{100, 300, 0}, Case{100, -300, 0}}) {
    // The cases share one tag, so the coin of the case before has to go first.
    game->removeChildByTag(kTagCoin);
    engine::Sprite* coin = Place("image/coin_1.png", kTagCoin, kZCollectibles, 0, 0);
    game->coinSprite = coin;
    // Placed so that dx holds after this frame's leftward step.
    coin->setPosition(fish.x + c.dx + 5, fish.y + c.dy);
    game->MoveEnemyLeft();
    EXPECT_FLOAT_EQ(coin->getPositionX(), fish.x + c.dx);
    EXPECT_FLOAT_EQ(coin->getPositionY(), fish.y + c.dy + c.moveY)
        << "dx " << c.dx << " dy " << c.dy;
  }

  game->magnetTimer = 0;
  game->removeChildByTag(kTagCoin);
  engine::Sprite* coin = Place("image/coin_1.png", kTagCoin, kZCollectibles, 0, 0);
  game->coinSprite = coin;
  // After the step of 5 the coin is 100 ahead and 50 above, well inside the range, so the timer at
  // 0 is what stops the pull.
  coin->setPosition(fish.x + 105, fish.y + 50);
  game->MoveEnemyLeft();
  EXPECT_FLOAT_EQ(coin->getPositionY(), fish.y + 50) << "no pull without the magnet";
}

TEST_F(ScrollingTest, BottomJellyfishRisesTo600AndAHangingOneStays) {
  Launch();
  Begin();
  g_iStageNumber = 20;
  game->AddBarrierJellyFish(2);
  engine::Sprite* jelly = game->jellyfishSprite;
  ASSERT_FLOAT_EQ(jelly->getPositionY(), 100);
  // It rises 3 a call: 100 + 166 * 3 = 598. That is still under 600, so one more step follows and
  // ends at 601, after which it stays.
  for (int i = 0; i < 166; ++i) game->MoveEnemyLeft();
  EXPECT_FLOAT_EQ(jelly->getPositionY(), 598);
  game->MoveEnemyLeft();
  EXPECT_FLOAT_EQ(jelly->getPositionY(), 601);
  jelly->setPositionX(-5000);  // long gone on the left: no more steps, no more rise
  for (int i = 0; i < 50; ++i) game->MoveEnemyLeft();
  EXPECT_FLOAT_EQ(jelly->getPositionY(), 601);
  EXPECT_FLOAT_EQ(jelly->getPositionX(), -5000);

  game->removeChildByTag(kTagJellyfish);
  game->AddBarrierJellyFish(0);
  jelly = game->jellyfishSprite;
  // Twenty calls would lift a rising jellyfish by 60, so an unchanged 640 shows that this one
  // hangs still.
  for (int i = 0; i < 20; ++i) game->MoveEnemyLeft();
  EXPECT_FLOAT_EQ(jelly->getPositionY(), 640);
}

TEST_F(ScrollingTest, ItemsLinesAndBulletHaveTheirOwnSpeedsAndLimits) {
  Launch();
  Begin();
  game->scrollSpeed = 9;
  engine::Sprite* magnet = Place("image/magnet.png", kTagMagnetItem, kZPickups, 500, 300);
  game->magnetItemSprite = magnet;
  engine::Sprite* finish = Place("image/end_line1.png", kTagEndLine, kZLines, 600, 0, {0, 0});
  game->endLineSprite = finish;
  engine::Node* start = game->getChildByTag(kTagStartLine);
  ASSERT_NE(start, nullptr);
  const float magnetX = magnet->getPositionX();
  const float startX = start->getPositionX();
  game->MoveEnemyLeft();
  EXPECT_FLOAT_EQ(magnet->getPositionX(), magnetX - 7);
  EXPECT_FLOAT_EQ(finish->getPositionX(), 600 - 18);
  EXPECT_FLOAT_EQ(start->getPositionX(), startX - 9);

  // The limit is minus the sprite's own width on screen; one unit past it works whatever the size
  // of the image.
  magnet->setPositionX(-magnet->getBoundingBox().size.width - 1);
  start->setPositionX(-start->getBoundingBox().size.width - 1);
  game->MoveEnemyLeft();
  EXPECT_EQ(game->getChildByTag(kTagMagnetItem), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagStartLine), nullptr);

  engine::Sprite* bullet = Place("image/bullet.png", kTagBullet, kZBarriers, 0, 300);
  game->bulletSprite = bullet;
  const float w = bullet->getBoundingBox().size.width;
  // The bullet flies 50 a call and its limit is 1024 plus its width. From 60 short of that it
  // stops 10 short, and the second call takes it 40 past and removes it at once.
  bullet->setPositionX(1024 + w - 60);
  game->MoveBulletRight();
  EXPECT_FLOAT_EQ(bullet->getPositionX(), 1024 + w - 10);
  ASSERT_NE(game->getChildByTag(kTagBullet), nullptr);
  game->MoveBulletRight();
  EXPECT_EQ(game->getChildByTag(kTagBullet), nullptr) << "removed in the frame it crosses";
}

}  // namespace
}  // namespace tl::test
