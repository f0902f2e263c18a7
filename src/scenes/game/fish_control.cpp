/*
 * Steers the fish by touch and changes its size. The touch callbacks merely record whether a
 * finger is down; each running frame then calls DownUnitOffsetY while it is and UpUnitOffsetY
 * while it is not, so the fish rises under a touch and sinks without one. Equipped items are moved
 * along after every step.
 */
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/world_nodes.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr float kFishStep = 7;
constexpr float kShrinkLimit = 0.19f;
constexpr float kGrowLimit = 0.5f;
constexpr float kScaleStep = 0.1f;

}  // namespace

bool SceneGame::onTouchBegan(engine::Touch* touch) {
  (void)touch;
  isTouching = true;
  // The touch that starts the run also counts as steering. Until the first gift is taken, touches
  // start nothing.
  if (!isGameStarted && g_firstGift) {
    isGameStarted = true;
    isCutsceneRunning = true;
    StartGame();
  }
  return true;
}

void SceneGame::onTouchEnded(engine::Touch* touch) {
  (void)touch;
  isTouching = false;
}

void SceneGame::DownUnitOffsetY() {
  const engine::Rect box = fishSprite->getBoundingBox();
  // Tested before the step, so the fish may overshoot by less than 7: with height 640 and a box 80
  // high, 599 still moves to 606.
  if (!(fishSprite->getPositionY() < winSize.height - box.size.height / 2)) return;
  fishSprite->setPosition(fishSprite->getPositionX(), fishSprite->getPositionY() + kFishStep);
  MoveFollowers();
}

void SceneGame::UpUnitOffsetY() {
  const engine::Rect box = fishSprite->getBoundingBox();
  if (!(fishSprite->getPositionY() > box.size.height / 2)) return;
  fishSprite->setPosition(fishSprite->getPositionX(), fishSprite->getPositionY() - kFishStep);
  MoveFollowers();
}

void SceneGame::MoveFollowers() {
  const engine::Vec2 fish = fishSprite->getPosition();
  const engine::Vec2 nose{fish.x + fishSprite->getBoundingBox().size.width / 2, fish.y};
  struct Follower {
    engine::Sprite* field;
    int tag;
  };
  for (const Follower& f :
       {Follower{magnetSprite, kTagEquipMagnet}, Follower{gunSprite, kTagEquipGun},
        Follower{shieldSprite, kTagEquipShield}}) {
    if (engine::Node* node = world::Slot(this, f.field, f.tag)) node->setPosition(nose);
  }
}

void SceneGame::SmallerScaleFish() {
  // While the shield is up it owns the fish's scale, so neither resize method may touch it.
  if (shieldTimer > 0) return;
  // The limit is checked before the step: 0.25 still shrinks to 0.15, and then it stops.
  if (fishSprite->getScale() > kShrinkLimit) {
    ShrimpCollisionEffect();
    fishSprite->setScale(fishSprite->getScale() - kScaleStep);
    PlaySoundEffect("sound/small_shrimp.wav");
  }
}

void SceneGame::BiggerScaleFish() {
  if (shieldTimer > 0) return;
  if (fishSprite->getScale() < kGrowLimit) {
    BlowFishCollisionEffect();
    fishSprite->setScale(fishSprite->getScale() + kScaleStep);
    PlaySoundEffect("sound/big_blowfish.wav");
  }
}

}  // namespace tl
