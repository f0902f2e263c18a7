// The fish's vertical limits, its size steps and the items that follow it.
#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using FishTest = GameTest;

// DownUnitOffsetY raises the fish and UpUnitOffsetY lowers it, opposite to their names. A step is
// 7, and the step that reaches or crosses a limit is still taken in full, so the fish may rest up
// to just under 7 past it.
TEST_F(FishTest, RisesToTheTopEdgeAndSinksToTheBottomEdgeWithinOneStep) {
  Launch();
  engine::Sprite* fish = game->fishSprite;
  // The starting size, then the smallest and the largest the fish can reach. The bounding box
  // scales with the sprite, so half must be measured after setScale.
  for (float scale : {0.4f, 0.1f, 0.5f}) {
    fish->setScale(scale);
    fish->setPosition(180, 320);
    const float half = fish->getBoundingBox().size.height / 2;
    // 200 steps of 7 would cover 1400 on a 640 high screen, so the limit must be what stops the
    // fish.
    for (int i = 0; i < 200; ++i) game->DownUnitOffsetY();
    EXPECT_GE(fish->getPositionY(), 640 - half) << "scale " << scale;
    EXPECT_LT(fish->getPositionY(), 640 - half + 7) << "scale " << scale;
    for (int i = 0; i < 200; ++i) game->UpUnitOffsetY();
    EXPECT_LE(fish->getPositionY(), half) << "scale " << scale;
    EXPECT_GT(fish->getPositionY(), half - 7) << "scale " << scale;
    EXPECT_FLOAT_EQ(fish->getPositionX(), 180) << "the fish never moves sideways";
  }
}

TEST_F(FishTest, ShrinksThreeTimesAndGrowsOnceWithTheirSounds) {
  Launch();
  engine::Sprite* fish = game->fishSprite;
  struct Step {
    bool shrimp;
    float after;
    bool effect;
  };
  // From 0.4: three shrimps to 0.1, a fourth does nothing; then up to 0.5 and no further.
  const Step steps[] = {{true, 0.3f, true},  {true, 0.2f, true},  {true, 0.1f, true},
                        {true, 0.1f, false}, {false, 0.2f, true}, {false, 0.3f, true},
                        {false, 0.4f, true}, {false, 0.5f, true}, {false, 0.5f, false}};
  for (const Step& s : steps) {
    if (s.shrimp) {
      game->SmallerScaleFish();
    } else {
      game->BiggerScaleFish();
    }
    // Sizes change by repeated float steps of 0.1, so a small tolerance absorbs the rounding.
    EXPECT_NEAR(fish->getScale(), s.after, 1e-5) << (s.shrimp ? "shrimp" : "blowfish");
    const std::vector<std::string> played = TakeEffects();
    const char* sound = s.shrimp ? "sound/small_shrimp.wav" : "sound/big_blowfish.wav";
    EXPECT_EQ(played, s.effect ? std::vector<std::string>{sound} : std::vector<std::string>{})
        << (s.shrimp ? "shrimp" : "blowfish") << " to " << s.after;
    EXPECT_EQ(game->getChildByTag(s.shrimp ? kTagShrimpEffect : kTagBlowfishEffect) != nullptr,
              s.effect);
    // Effect nodes are cleared after each step. Otherwise the fourth shrimp, which must add none,
    // would find the node left by the third.
    game->removeChildByTag(kTagShrimpEffect);
    game->removeChildByTag(kTagBlowfishEffect);
  }
}

// A shrink and a growth would cancel out, 0.4 to 0.3 and back, so the empty effect list is what
// shows that neither took place.
TEST_F(FishTest, ShieldKeepsTheSizeAndPlaysNothing) {
  Launch();
  game->shieldTimer = 50;
  game->SmallerScaleFish();
  game->BiggerScaleFish();
  EXPECT_FLOAT_EQ(game->fishSprite->getScale(), 0.4f);
  EXPECT_TRUE(TakeEffects().empty());
}

TEST_F(FishTest, EquippedItemsFollowTheNoseOnlyWhenTheFishMoves) {
  Launch();
  engine::Sprite* magnet =
      Place("image/equip_magnet.png", kTagEquipMagnet, kZEquipMagnet, 0, 0, {0, 0.5f});
  game->magnetSprite = magnet;
  game->DownUnitOffsetY();
  const engine::Rect box = game->fishSprite->getBoundingBox();
  // One step lifts the fish from 320 to 327. The magnet's anchor is its left middle, so it sits on
  // the right edge of the fish's box.
  EXPECT_EQ(magnet->getPosition(), engine::Vec2(180 + box.size.width / 2, 327));

  game->fishSprite->setPositionY(700);  // above the top limit: held there
  // An arbitrary marker position: following the fish would overwrite it, so finding it unchanged
  // proves the items were not touched.
  magnet->setPosition(5, 5);
  game->DownUnitOffsetY();
  EXPECT_EQ(magnet->getPosition(), engine::Vec2(5, 5));
}

}  // namespace
}  // namespace tl::test
