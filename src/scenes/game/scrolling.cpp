/*
 * Moves the run world one step per call: scenery, creatures and collectibles go left, the bullet
 * goes right. The steps are fixed amounts with no time factor, so the pace on screen depends on
 * how often the caller runs them. Most nodes use scrollSpeed, which AdjustEnemySpeedUp derives
 * from the stage, while sample items, the end line and the bullet have steps of their own. Nodes
 * are looked up through world::Slot on each call, and an absent one is skipped. StepLeft merely
 * halts a node past the left edge; GenerateCoin and GenerateShell later remove the coin and shells
 * halted there.
 */
#include <algorithm>

#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/world_nodes.h"

namespace tl {

using world::StepLeft;

namespace {

constexpr int kBaseSpeed = 5;
constexpr int kTopSpeed = 18;
constexpr float kJellyRise = 3;
constexpr float kJellyTopMargin = 40;
constexpr float kItemStep = 7;
constexpr float kEndLineStep = 18;
constexpr float kBulletStep = 50;
constexpr int kMagnetReach = 300;
constexpr float kMagnetPull = 10;

}  // namespace

void SceneGame::AdjustEnemySpeedUp() {
  // Stage 1 scrolls at 5 and each stage adds 1 until stage 14 reaches 18, where the speed stays.
  scrollSpeed = std::min(kTopSpeed, (g_iStageNumber - 1) + kBaseSpeed);
}

// Changes only the height, as scrolling already closes the horizontal distance. The node must be
// ahead of the fish by 1 to 299 after truncation, so one level with the fish or behind it is left
// alone. A node 40 above comes down to 30 above in one call.
void SceneGame::PullTowardFish(engine::Node* unit) {
  const int dx = static_cast<int>(unit->getPositionX() - fishSprite->getPositionX());
  if (!(0 < dx && dx < kMagnetReach)) return;
  const int dy = static_cast<int>(unit->getPositionY() - fishSprite->getPositionY());
  if (0 < dy && dy < kMagnetReach) {
    unit->setPositionY(unit->getPositionY() - kMagnetPull);
  } else if (-kMagnetReach < dy && dy < 0) {
    unit->setPositionY(unit->getPositionY() + kMagnetPull);
  }
}

void SceneGame::MoveEnemyLeft() {
  const float speed = static_cast<float>(scrollSpeed);

  if (engine::Node* coin = world::Slot(this, coinSprite, kTagCoin)) {
    StepLeft(coin, speed);
    // The pull follows the step, so its reach is measured from the new position.
    if (magnetTimer > 0) PullTowardFish(coin);
  }
  for (int i = 0; i < 10; ++i) {
    if (engine::Node* shell = world::Slot(this, shellSprites[i], kTagShellFirst + i)) {
      StepLeft(shell, speed);
      if (magnetTimer > 0) PullTowardFish(shell);
    }
  }

  struct Unit {
    engine::Sprite* field;
    int tag;
  };
  for (const Unit& u : {Unit{shrimpSprite, kTagShrimp}, Unit{blowfishSprite, kTagBlowfish},
                        Unit{octopusSprite, kTagOctopus}, Unit{sharkSprite, kTagShark},
                        Unit{barrierSharkSprite, kTagBarrierShark},
                        Unit{sharkCompanionSprite, kTagSharkCompanion}}) {
    if (engine::Node* node = world::Slot(this, u.field, u.tag)) StepLeft(node, speed);
  }

  if (engine::Node* jelly = world::Slot(this, jellyfishSprite, kTagJellyfish)) {
    StepLeft(jelly, speed);
    // The limit is tested before the rise, so the last step may pass it by less than 3: in a
    // window 720 high the jellyfish stops between 680 and 683.
    if (jelly->getPositionY() < winSize.height - kJellyTopMargin) {
      jelly->setPositionY(jelly->getPositionY() + kJellyRise);
    }
  }
  if (engine::Node* tree = world::Slot(this, treeSprite, kTagTree)) StepLeft(tree, speed);
  if (engine::Node* keeper = world::Slot(this, shopNpcSprite, kTagShopNpc)) StepLeft(keeper, speed);

  for (const Unit& u : {Unit{magnetItemSprite, kTagMagnetItem}, Unit{gunItemSprite, kTagGunItem},
                        Unit{shieldItemSprite, kTagShieldItem}}) {
    engine::Node* item = world::Slot(this, u.field, u.tag);
    if (item == nullptr) continue;
    // Tested before moving, so an item is removed on the call after the one that carried it past
    // the edge. The else branch keeps a removed node from being touched.
    if (world::IsPastLeftEdge(item)) {
      removeChild(item, true);
    } else {
      item->setPositionX(item->getPositionX() - kItemStep);
    }
  }

  if (engine::Node* start = world::Slot(this, startLineSprite, kTagStartLine)) {
    if (world::IsPastLeftEdge(start)) {
      removeChild(start, true);
    } else {
      start->setPositionX(start->getPositionX() - speed);
    }
  }
  if (engine::Node* finish = world::Slot(this, endLineSprite, kTagEndLine)) {
    StepLeft(finish, kEndLineStep);
  }
}

void SceneGame::MoveBulletRight() {
  engine::Node* bullet = world::Slot(this, bulletSprite, kTagBullet);
  if (bullet == nullptr) return;
  const float limit = winSize.width + bullet->getBoundingBox().size.width;
  if (bullet->getPositionX() < limit) bullet->setPositionX(bullet->getPositionX() + kBulletStep);
  // Checked again after the step, so the bullet goes in the same call that takes it out. With a
  // window 1280 wide and a bullet 40 wide, a step from 1300 to 1350 passes 1320 and removes it.
  if (bullet->getPositionX() >= winSize.width + bullet->getBoundingBox().size.width) {
    removeChild(bullet, true);
  }
}

}  // namespace tl
