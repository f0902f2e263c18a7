// Pickups at their scores, equipping, the countdowns, the shield's shrink and the gun's bullet.
#include <algorithm>

#include "record/player_record.h"
#include "progression_fixture.h"

namespace tl::test {
namespace {

using ItemsTest = ProgressionTest;

struct PickupCase {
  int score;  // after the tick
  int tag;    // pickup expected, or 0 for none
};

class PickupScoreTest : public ProgressionTest, public ::testing::WithParamInterface<PickupCase> {};

// Each case starts one point short, because the tick raises the score before it looks for a
// pickup: case 300 sets 299, ticks to 300 and finds the shield only.
TEST_P(PickupScoreTest, TheTickBringsAtMostOnePickup) {
  const PickupCase c = GetParam();
  Launch();
  // A wide score range keeps the stage's end far from all the table's scores, so the tick does
  // nothing but the ordinary step.
  game->stageStartScore = 0;
  game->stageTargetScore = 100000;
  game->score = c.score - 1;
  game->ScoreTick();
  for (int tag : {kTagMagnetItem, kTagGunItem, kTagShieldItem}) {
    // With tag 0 the right side is false for all three tags, so the same line also checks that
    // nothing appeared.
    EXPECT_EQ(game->getChildByTag(tag) != nullptr, tag == c.tag)
        << "score " << c.score << ", pickup tag " << tag;
  }
  if (engine::Node* pickup = game->getChildByTag(c.tag)) {
    EXPECT_EQ(pickup->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(pickup->getPositionY(), game->winSize.height / 2);
    // The expected x is one full pickup width past the right edge, so the item starts out of view
    // and has to scroll in.
    EXPECT_EQ(pickup->getPositionX(), game->winSize.width + pickup->getBoundingBox().size.width);
  }
}

// The hundreds repeat in a cycle of 300: 100 and 400 give the magnet, 200 and 500 the gun, 300,
// 600 and 900 the shield. The scores 1, 101 and 250 check that nothing comes between the hundreds.
INSTANTIATE_TEST_SUITE_P(
    Table, PickupScoreTest,
    ::testing::Values(PickupCase{100, kTagMagnetItem}, PickupCase{200, kTagGunItem},
                      PickupCase{300, kTagShieldItem}, PickupCase{400, kTagMagnetItem},
                      PickupCase{500, kTagGunItem}, PickupCase{600, kTagShieldItem},
                      PickupCase{900, kTagShieldItem}, PickupCase{0 + 1, 0}, PickupCase{101, 0},
                      PickupCase{250, 0}));

TEST_F(ItemsTest, ANewPickupReplacesTheOneStillOnTheCourse) {
  Launch();
  game->GenerateMagnetSampleItem();
  game->GenerateMagnetSampleItem();
  int magnets = 0;
  // The comparison adds 1 or 0, so this counts the children with the tag; looking one up by tag
  // would not reveal a duplicate.
  for (engine::Node* child : game->getChildren()) magnets += child->getTag() == kTagMagnetItem;
  EXPECT_EQ(magnets, 1);
}

TEST_F(ItemsTest, ShieldLiftsTheFishRestartsWithoutResoundingAndShrinksBackToTheBaseScale) {
  Launch();
  engine::Sprite* fish = game->fishSprite;
  ASSERT_NE(fish, nullptr);
  fish->setScale(0.4f);
  fish->setPositionY(80);
  // Empties the sound list so that the next read holds only what the shield itself played.
  TakeEffects();

  game->EquipShield();
  EXPECT_EQ(game->shieldTimer, 630);
  EXPECT_FLOAT_EQ(fish->getScale(), 1.2f);
  EXPECT_EQ(fish->getPositionY(), 120);
  ASSERT_NE(game->getChildByTag(kTagEquipShield), nullptr);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/shield_big.wav"});

  // After 100 countdowns the timer is at 530, so reading 630 again shows that a second shield
  // resets the time instead of adding to it.
  for (int i = 0; i < 100; ++i) game->CountDownItems();
  game->EquipShield();
  EXPECT_EQ(game->shieldTimer, 630);
  EXPECT_FLOAT_EQ(fish->getScale(), 1.2f);
  // If the second equip took the current scale as the base, this would be 1.2 and the fish would
  // stay large after the shield ended.
  EXPECT_FLOAT_EQ(game->fishBaseScale, 0.4f) << "base scale kept from the first raise";
  EXPECT_TRUE(TakeEffects().empty()) << "no second shield_big";
  int shields = 0;
  for (engine::Node* child : game->getChildren()) shields += child->getTag() == kTagEquipShield;
  EXPECT_EQ(shields, 1);

  while (game->shieldTimer > 50) game->CountDownItems();
  EXPECT_FLOAT_EQ(fish->getScale(), 1.2f) << "no shrink before the last 50 frames";
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/shield_small.wav"});

  // From timer 50 to 1 there are 49 countdowns, but only 26 of them shrink the fish. Going from
  // 1.2 to 0.42 in 26 equal steps is 0.03 a step; one more would give 0.39, under the base of 0.4,
  // so the scale rests at 0.42.
  int shrinkFrames = 0;
  float previous = fish->getScale();
  while (game->shieldTimer > 1) {
    game->CountDownItems();
    if (fish->getScale() < previous) ++shrinkFrames;
    previous = fish->getScale();
    ASSERT_GE(fish->getScale(), 0.4f) << "never below the base scale";
  }
  EXPECT_EQ(shrinkFrames, 26);
  EXPECT_NEAR(fish->getScale(), 0.42f, 0.001f);
  ASSERT_NE(game->getChildByTag(kTagEquipShield), nullptr);

  // The countdown that reaches zero sets the exact base scale, closing the gap of 0.02, and
  // removes the shield sprite.
  game->CountDownItems();
  EXPECT_EQ(game->shieldTimer, 0);
  EXPECT_FLOAT_EQ(fish->getScale(), 0.4f);
  EXPECT_EQ(game->getChildByTag(kTagEquipShield), nullptr);
}

TEST_F(ItemsTest, MagnetAndGunLast600FramesAndTakeTheirSpritesWithThem) {
  Launch();
  game->EquipMagnet();
  game->EquipGun();
  engine::Node* magnet = game->getChildByTag(kTagEquipMagnet);
  ASSERT_NE(magnet, nullptr);
  // The effect hangs under the magnet sprite, not the scene, so removing the sprite takes the
  // effect with it.
  EXPECT_NE(magnet->getChildByTag(kTagMagnetEffect), nullptr);
  EXPECT_NE(game->getChildByTag(kTagEquipGun), nullptr);

  // Stopping one frame short pins the boundary: the sprite is still there at timer 1 and gone at
  // 0.
  for (int i = 0; i < 599; ++i) game->CountDownItems();
  EXPECT_EQ(game->magnetTimer, 1);
  EXPECT_NE(game->getChildByTag(kTagEquipMagnet), nullptr);
  game->CountDownItems();
  EXPECT_EQ(game->magnetTimer, 0);
  EXPECT_EQ(game->gunTimer, 0);
  EXPECT_EQ(game->getChildByTag(kTagEquipMagnet), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagEquipGun), nullptr);
}

TEST_F(ItemsTest, TheGunKeepsOneBulletAndFiresAgainOnlyAfterItLeftTheScreen) {
  Launch();
  game->GenerateBullet();
  EXPECT_EQ(game->getChildByTag(kTagBullet), nullptr) << "no gun, no bullet";

  game->EquipGun();
  TakeEffects();
  game->GenerateBullet();
  engine::Node* bullet = game->getChildByTag(kTagBullet);
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(bullet->getPositionX(),
            game->fishSprite->getPositionX() + bullet->getBoundingBox().size.width);
  game->GenerateBullet();
  int bullets = 0;
  for (engine::Node* child : game->getChildren()) bullets += child->getTag() == kTagBullet;
  EXPECT_EQ(bullets, 1);
  // Two calls gave one sound, so the call that found a bullet in flight was silent as well.
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/bubble_gun.wav"});

  // Moves the bullet by hand to one width past the right edge, which already counts as having left
  // the screen.
  bullet->setPositionX(game->winSize.width + bullet->getBoundingBox().size.width);
  game->GenerateBullet();
  EXPECT_EQ(game->getChildByTag(kTagBullet), nullptr) << "off-screen bullet removed, none fired";
  // Removing and firing take separate calls, so a new bullet needs this second one.
  game->GenerateBullet();
  EXPECT_NE(game->getChildByTag(kTagBullet), nullptr);
  EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/bubble_gun.wav"});
}

}  // namespace
}  // namespace tl::test
