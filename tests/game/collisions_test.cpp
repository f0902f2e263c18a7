// Contacts between the fish and the course: every rectangle inset, the shield, and a run that
// ends once.
#include <algorithm>

#include "record/player_record.h"
#include "effects/particle_manager.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

using CollisionTest = GameTest;

// One kind of unit the fish can touch. The insets are pixels taken off each side of the image, so
// the contact rectangle is the width less left and right, and the height less bottom and top.
struct Kind {
  const char* name;
  const char* image;
  int tag;
  int z;
  float left, bottom, right, top;  // insets of the contact rectangle
  bool againstFront;               // tested against the fish front rather than the whole fish
};

// A shark's rectangle starts 30 above the bottom of its image and ends 40 short of the right edge.
// Zero insets mean the whole image counts. A new row also needs its tag in SetField and in the
// clean-up list of the edge test.
const Kind kKinds[] = {
    {"shark", "image/shark1.png", kTagShark, kZBarriers, 0, 30, 40, 30, true},
    {"barrier shark", "image/shark1.png", kTagBarrierShark, kZBarriers, 0, 30, 40, 30, true},
    {"small shark", "image/shark1.png", kTagSharkCompanion, kZEscorts, 0, 20, 30, 20, true},
    {"jellyfish", "image/jellyfish.png", kTagJellyfish, kZEscorts, 0, 0, 0, 0, true},
    {"tree", "image/tree1.png", kTagTree, kZBarriers, 20, 0, 20, 20, true},
    {"blowfish", "image/blowfish1.png", kTagBlowfish, kZCollectibles, 0, 0, 0, 0, true},
    {"octopus", "image/octopus1.png", kTagOctopus, kZCollectibles, 0, 0, 0, 0, true},
    {"shrimp", "image/shrimp1.png", kTagShrimp, kZCollectibles, 0, 0, 0, 0, false},
    {"coin", "image/coin_1.png", kTagCoin, kZCollectibles, 0, 0, 0, 0, false},
    {"shell", "image/shell.png", kTagShellFirst, kZCollectibles, 0, 0, 0, 0, false},
    {"shop keeper", "image/shop_npc1.png", kTagShopNpc, kZEscorts, 10, 0, 10, 20, false},
};

// Points the game's own field for this kind at the placed sprite, so the unit is known by field as
// well as by tag. A tag without a case changes nothing, and the field would keep its old value.
void SetField(SceneGame* g, int tag, engine::Sprite* s) {
  switch (tag) {
    case kTagShark:
      g->sharkSprite = s;
      break;
    case kTagBarrierShark:
      g->barrierSharkSprite = s;
      break;
    case kTagSharkCompanion:
      g->sharkCompanionSprite = s;
      break;
    case kTagJellyfish:
      g->jellyfishSprite = s;
      break;
    case kTagTree:
      g->treeSprite = s;
      break;
    case kTagBlowfish:
      g->blowfishSprite = s;
      break;
    case kTagOctopus:
      g->octopusSprite = s;
      break;
    case kTagShrimp:
      g->shrimpSprite = s;
      break;
    case kTagCoin:
      g->coinSprite = s;
      break;
    case kTagShellFirst:
      g->shellSprites[0] = s;
      break;
    case kTagShopNpc:
      g->shopNpcSprite = s;
      break;
    default:
      break;
  }
}

TEST_F(CollisionTest, EveryContactRectangleMeetsAtItsEdgeAndNotOnePixelFurther) {
  Launch();
  Begin();
  const engine::Rect fish = game->fishSprite->getBoundingBox();
  // The front leaves out the left quarter of the fish. For a fish 80 wide it starts 20 in and is
  // 60 wide.
  const float q = fish.size.width / 4;
  const engine::Rect front{fish.origin.x + q, fish.origin.y, fish.size.width - q, fish.size.height};
  enum Side { kAbove, kBelow, kRight, kLeft };
  const char* sideNames[] = {"above", "below", "right", "left"};

  // 11 kinds, four sides and two distances make 88 separate checks.
  for (const Kind& k : kKinds) {
    const engine::Rect f = k.againstFront ? front : fish;
    for (Side side : {kAbove, kBelow, kRight, kLeft}) {
      // Edges that just touch count as contact, and a gap of one pixel does not.
      for (float away : {0.0f, 1.0f}) {
        // Clears what the previous check left behind: a unit that was not met, the shop keeper, or
        // the shop's background. The inner loop repeats because several children can share a tag.
        for (int tag : {kTagShark, kTagBarrierShark, kTagSharkCompanion, kTagJellyfish, kTagTree,
                        kTagBlowfish, kTagOctopus, kTagShrimp, kTagCoin, kTagShellFirst,
                        kTagShopNpc, kTagItemShopBg}) {
          while (game->getChildByTag(tag)) game->removeChildByTag(tag);
        }
        game->isShopOpen = false;
        // With the shield up, a deadly unit is destroyed and the run goes on. Without it the first
        // shark would end the run and the remaining checks would mean nothing.
        game->shieldTimer = 1000;
        engine::Sprite* unit = Place(k.image, k.tag, k.z, 0, 0, {0, 0});
        SetField(game, k.tag, unit);
        const float w = unit->getContentSize().width;
        const float h = unit->getContentSize().height;
        // Centre the contact rectangle on the fish along the other axis.
        const float cx = f.getMidX() - (k.left + (w - k.left - k.right) / 2);
        // The unit is anchored at its lower left, so this is the fish's middle less the middle of
        // the contact rectangle. With height 100, bottom inset 20 and top inset 40, that middle is
        // 20 + 40 / 2 = 40 above the unit's origin.
        const float cy = f.getMidY() - (k.bottom + (h - k.bottom - k.top) / 2);
        float x = cx, y = cy;
        switch (side) {
          case kAbove:
            // The lower edge of the contact rectangle, not of the image, goes on the fish's top
            // edge. For a bottom inset of 30 the image starts 30 pixels below that edge.
            y = f.getMaxY() - k.bottom + away;
            break;
          case kBelow:
            // The rectangle's upper edge is y + h - top, so solving for y puts it at the fish's
            // lower edge, less the gap.
            y = f.getMinY() - h + k.top - away;
            break;
          case kRight:
            x = f.getMaxX() - k.left + away;
            break;
          case kLeft:
            // The same along x: the rectangle's right edge is x + w - right. A shark's image
            // therefore reaches 40 pixels into the fish when the two just touch.
            x = f.getMinX() - w + k.right - away;
            break;
        }
        unit->setPosition(x, y);
        // Drops earlier lines, so a shop keeper message found below belongs to this check.
        TakeLog();
        game->CheckCollision();
        // The shop keeper stays in place when met, so the log line stands in for the removal that
        // shows every other contact.
        const bool met = k.tag == kTagShopNpc ? harness->logContains("collision shopNpc....")
                                              : game->getChildByTag(k.tag) == nullptr;
        EXPECT_EQ(met, away == 0.0f)
            << k.name << " " << sideNames[side] << ", " << away << " px away";
      }
    }
  }
}

TEST_F(CollisionTest, ShieldedFishDestroysObstaclesWithABurstAndAThudAndKeepsTheShield) {
  Launch();
  Begin();
  game->shieldTimer = 77;
  const engine::Vec2 fish = game->fishSprite->getPosition();
  for (int round = 0; round < 3; ++round) {
    engine::Sprite* shark = Place("image/shark1.png", kTagShark, kZBarriers, 0, 0);
    shark->setPosition(fish);
    game->sharkSprite = shark;
    const int id = ParticleManager::getInstance()->nextParticleId();
    game->CheckCollision();
    EXPECT_EQ(game->getChildByTag(kTagShark), nullptr);
    EXPECT_EQ(ParticleManager::getInstance()->nextParticleId(), id + 1) << "one burst";
    // The exact list means one thud and no other sound. Taking it also empties the record for the
    // next round.
    EXPECT_EQ(TakeEffects(), std::vector<std::string>{"sound/thud.wav"});
  }
  EXPECT_EQ(game->shieldTimer, 77);
  EXPECT_FALSE(game->isGameOver);

  // The octopus is the one unit here that is eaten instead of thudding, and its contact could
  // darken the screen. The shield must stop only the second effect.
  engine::Sprite* octopus = Place("image/octopus1.png", kTagOctopus, kZCollectibles, 0, 0);
  octopus->setPosition(fish);
  game->octopusSprite = octopus;
  game->CheckCollision();
  EXPECT_EQ(game->getChildByTag(kTagOctopus), nullptr) << "eaten";
  EXPECT_EQ(game->getChildByTag(kTagBlackout), nullptr) << "no ink behind the shield";
}

TEST_F(CollisionTest, UnshieldedFishEndsTheRunOnceAndTheObstaclesStay) {
  Launch();
  Begin();
  const engine::Vec2 fish = game->fishSprite->getPosition();
  engine::Sprite* shark = Place("image/shark1.png", kTagShark, kZBarriers, 0, 0);
  shark->setPosition(fish);
  game->sharkSprite = shark;
  // A second deadly obstacle in the same check, so the end of the run could be reached twice.
  engine::Sprite* tree = Place("image/tree1.png", kTagTree, kZBarriers, 0, 0);
  tree->setPosition(fish.x, fish.y - 100);
  game->treeSprite = tree;
  TakeLog();
  game->CheckCollision();
  EXPECT_TRUE(game->isGameOver);
  EXPECT_EQ(harness->logCount("End Game..."), 1) << "two deadly contacts, one end";
  // The children are counted because a lookup by tag finds only the first one and would not notice
  // a second menu.
  EXPECT_EQ(CountTag(kTagHomeMenu), 1);
  EXPECT_EQ(CountTag(kTagRightMenu), 1);
  EXPECT_NE(game->getChildByTag(kTagShark), nullptr);
  EXPECT_NE(game->getChildByTag(kTagTree), nullptr);
  const std::vector<std::string> played = TakeEffects();
  // The thud belongs to a destroyed obstacle, and here both obstacles stay.
  EXPECT_EQ(std::count(played.begin(), played.end(), "sound/thud.wav"), 0);

  // The world frame does nothing more once the run is over.
  Tick(3);
  // The fish still overlaps both obstacles during these ticks, so a repeated contact test could
  // add a second menu.
  EXPECT_EQ(CountTag(kTagHomeMenu), 1);
}

// Keeper, coin and shark all lie on the fish, and no shield is set. The keeper must be tested
// before the other two and end the check, or the coin would be taken and the shark would end the
// run.
TEST_F(CollisionTest, ShopKeeperContactEndsTheTestsOfThatFrame) {
  Launch();
  Begin();
  const engine::Vec2 fish = game->fishSprite->getPosition();
  engine::Sprite* keeper = Place("image/shop_npc1.png", kTagShopNpc, kZEscorts, 0, 0);
  keeper->setPosition(fish);
  game->shopNpcSprite = keeper;
  engine::Sprite* coin = Place("image/coin_1.png", kTagCoin, kZCollectibles, 0, 0);
  coin->setPosition(fish);
  game->coinSprite = coin;
  engine::Sprite* shark = Place("image/shark1.png", kTagShark, kZBarriers, 0, 0);
  shark->setPosition(fish);
  game->sharkSprite = shark;
  game->CheckCollision();
  EXPECT_NE(game->getChildByTag(kTagCoin), nullptr);
  EXPECT_FALSE(game->isGameOver);
}

TEST_F(CollisionTest, CoinIsWorthTheSmallerOfStageAndLevel) {
  Launch();
  Begin();
  // Covers the stage above the level, the stage below it, and both equal, so neither value can
  // pass as the rule by itself.
  for (auto [stage, level, worth] : {std::tuple{5, 3, 3}, {2, 7, 2}, {4, 4, 4}}) {
    g_iStageNumber = stage;
    g_level = level;
    engine::Sprite* coin = Place("image/coin_1.png", kTagCoin, kZCollectibles, 0, 0);
    coin->setPosition(game->fishSprite->getPosition());
    game->coinSprite = coin;
    // The coin count carries over from case to case, so the gain is measured against the value
    // just before the check.
    const int before = g_coinCount;
    game->CheckCollision();
    EXPECT_EQ(g_coinCount, before + worth) << "stage " << stage << " level " << level;
  }
}

TEST_F(CollisionTest, ItemsArePickedUpInOrderAndBulletsSpareShrimps) {
  Launch();
  Begin();
  const engine::Vec2 fish = game->fishSprite->getPosition();
  engine::Sprite* magnet = Place("image/magnet.png", kTagMagnetItem, kZPickups, 0, 0);
  magnet->setPosition(fish);
  game->magnetItemSprite = magnet;
  engine::Sprite* shield = Place("image/shield.png", kTagShieldItem, kZPickups, 0, 0);
  shield->setPosition(fish);
  game->shieldItemSprite = shield;
  // One call picks up both items: unlike the shop keeper, a first pickup does not end the tests of
  // that frame.
  game->CheckItemCollision();
  EXPECT_EQ(game->getChildByTag(kTagMagnetItem), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagShieldItem), nullptr);
  EXPECT_GT(game->magnetTimer, 0);
  EXPECT_GT(game->shieldTimer, 0);

  engine::Sprite* bullet = Place("image/bullet.png", kTagBullet, kZBarriers, 0, 0);
  bullet->setPosition(700, 300);
  game->bulletSprite = bullet;
  engine::Sprite* shark = Place("image/shark1.png", kTagShark, kZBarriers, 0, 0);
  shark->setPosition(700, 300);
  game->sharkSprite = shark;
  engine::Sprite* escort = Place("image/shark1.png", kTagSharkCompanion, kZEscorts, 0, 0);
  // Off the bullet's position by 30 and 10 but still overlapping it, so one check has to hit two
  // obstacles.
  escort->setPosition(730, 290);
  game->sharkCompanionSprite = escort;
  engine::Sprite* shrimp = Place("image/shrimp1.png", kTagShrimp, kZCollectibles, 0, 0);
  shrimp->setPosition(700, 300);
  game->shrimpSprite = shrimp;
  // Empties the sounds of the pickups above, so the two thuds counted below come from the bullet
  // alone.
  TakeEffects();
  game->CheckBulletCollision();
  EXPECT_EQ(game->getChildByTag(kTagShark), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagSharkCompanion), nullptr);
  EXPECT_NE(game->getChildByTag(kTagShrimp), nullptr);
  EXPECT_NE(game->getChildByTag(kTagBullet), nullptr) << "the bullet flies on";
  EXPECT_EQ(TakeEffects(), (std::vector<std::string>{"sound/thud.wav", "sound/thud.wav"}));
}

}  // namespace
}  // namespace tl::test
