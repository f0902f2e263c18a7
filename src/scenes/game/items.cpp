// Power-up pickups, equipping the magnet, gun and shield, their countdowns, and the gun's bullet.
#include "record/player_record.h"
#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

// Durations in world frames. At the 60 ticks a second used for the shop delay, 600 is ten seconds
// and 630 ten and a half; time spent in the shop does not count.
constexpr int kMagnetFrames = 600;
constexpr int kGunFrames = 600;
constexpr int kShieldFrames = 630;
constexpr int kShieldShrinkFrom = 50;
constexpr float kShieldScale = 1.2f;
constexpr float kShieldShrinkStep = 0.03f;
constexpr float kShieldLowestY = 120;
constexpr float kMagnetGlowFrameSeconds = 0.35f;

}  // namespace

// --- pickups on the course ----------------------------------------------------------------------

namespace {

// Replaces any pickup with the same tag, so at most one of each kind is on the course. It starts
// beyond the right edge with its foot at mid-height.
engine::Sprite* PlacePickup(SceneGame& scene, const char* image, int tag) {
  scene.removeChildByTag(tag);
  engine::Sprite* pickup = engine::Sprite::create(image);
  pickup->setAnchorPoint({0.5f, 0});
  pickup->setPosition(scene.winSize.width + pickup->getBoundingBox().size.width,
                      scene.winSize.height / 2);
  scene.addChild(pickup, kZPickups, tag);
  return pickup;
}

// Equipped items sit just in front of the fish's nose.
engine::Vec2 FishFront(const engine::Sprite* fish) {
  // Without a fish the item is placed at the origin.
  if (!fish) return {};
  return {fish->getPositionX() + fish->getBoundingBox().size.width / 2, fish->getPositionY()};
}

}  // namespace

void SceneGame::GenerateMagnetSampleItem() {
  engine::log("GenerateMagnetSampleItem");
  magnetItemSprite = PlacePickup(*this, "image/magnet.png", kTagMagnetItem);
}

void SceneGame::GenerateGunSampleItem() {
  engine::log("GenerateGunSampleItem");
  gunItemSprite = PlacePickup(*this, "image/gun.png", kTagGunItem);
}

void SceneGame::GenerateShieldSampleItem() {
  engine::log("GenerateShieldSampleItem");
  shieldItemSprite = PlacePickup(*this, "image/shield.png", kTagShieldItem);
}

// --- equipping ----------------------------------------------------------------------------------

void SceneGame::EquipMagnet() {
  // Set before the early return, so a second magnet restarts the full time and keeps the sprite
  // already there. Time is not added up. The gun works the same way.
  magnetTimer = kMagnetFrames;
  if (getChildByTag(kTagEquipMagnet)) return;

  magnetSprite = engine::Sprite::create("image/equip_magnet.png");
  magnetSprite->setAnchorPoint({0, 0.5f});
  magnetSprite->setPosition(FishFront(fishSprite));
  addChild(magnetSprite, kZEquipMagnet, kTagEquipMagnet);

  const engine::Size magnet = magnetSprite->getContentSize();
  magnetEffectSprite = engine::Sprite::create("image/magnet_effect1.png");
  magnetEffectSprite->setAnchorPoint({0, 0.5f});
  // In the magnet's own coordinates: the middle of its right edge. As a child, the glow moves with
  // the magnet and is removed with it.
  magnetEffectSprite->setPosition(magnet.width, magnet.height / 2);
  magnetSprite->addChild(magnetEffectSprite, kZEquipMagnet, kTagMagnetEffect);
  magnetEffectSprite->runAction(engine::RepeatForever::create(engine::Animate::create(
      {"image/magnet_effect1.png", "image/magnet_effect2.png"}, kMagnetGlowFrameSeconds)));
}

void SceneGame::EquipGun() {
  gunTimer = kGunFrames;
  if (getChildByTag(kTagEquipGun)) return;

  gunSprite = engine::Sprite::create("image/equip_gun.png");
  gunSprite->setAnchorPoint({0, 0.5f});
  gunSprite->setPosition(FishFront(fishSprite));
  addChild(gunSprite, kZEquipGun, kTagEquipGun);
}

void SceneGame::EquipShield() {
  // A shield raised again keeps the scale captured when it first went up.
  if (shieldTimer <= 0 && fishSprite) fishBaseScale = fishSprite->getScale();
  // Must follow the test above, which reads the old timer. Set earlier, the base scale would never
  // be captured and the fish could not return to its size.
  shieldTimer = kShieldFrames;
  if (!fishSprite) return;
  fishSprite->setScale(kShieldScale);
  // The enlarged fish needs more room above the floor, so one swimming lower is lifted to 120.
  if (fishSprite->getPositionY() < kShieldLowestY) fishSprite->setPositionY(kShieldLowestY);

  if (getChildByTag(kTagEquipShield)) return;
  shieldSprite = engine::Sprite::create("image/equip_shield.png");
  shieldSprite->setAnchorPoint({0, 0.5f});
  // Placed after the rescale, because the nose position comes from the fish's current box.
  shieldSprite->setPosition(FishFront(fishSprite));
  addChild(shieldSprite, kZFish, kTagEquipShield);
  PlaySoundEffect("sound/shield_big.wav");
}

// --- countdowns and the bullet ------------------------------------------------------------------

void SceneGame::CountDownItems() {
  // Each timer works alike: above 1 it counts down, at exactly 1 it ends the item, and at 0
  // nothing happens, so the ending runs once.
  if (magnetTimer > 1) {
    --magnetTimer;
  } else if (magnetTimer == 1) {
    magnetTimer = 0;
    removeChildByTag(kTagEquipMagnet);
  }

  if (gunTimer > 1) {
    --gunTimer;
  } else if (gunTimer == 1) {
    gunTimer = 0;
    removeChildByTag(kTagEquipGun);
  }

  if (shieldTimer > 1) {
    --shieldTimer;
    if (shieldTimer == kShieldShrinkFrom) PlaySoundEffect("sound/shield_small.wav");
    if (shieldTimer < kShieldShrinkFrom && fishSprite) {
      // Steps that would fall below the base scale are skipped. From 1.2 to a base of 0.4, 26
      // steps reach 0.42, and the end of the timer then sets exactly 0.4.
      const float smaller = fishSprite->getScale() - kShieldShrinkStep;
      if (smaller >= fishBaseScale) fishSprite->setScale(smaller);
    }
  } else if (shieldTimer == 1) {
    shieldTimer = 0;
    if (fishSprite) fishSprite->setScale(fishBaseScale);
    removeChildByTag(kTagEquipShield);
  }
}

// Fires by itself while the gun lasts, one bullet at a time. The next shot waits until the old
// bullet has left on the right, and comes one call after its removal.
void SceneGame::GenerateBullet() {
  if (gunTimer < 1) return;

  if (engine::Node* bullet = getChildByTag(kTagBullet)) {
    if (bullet->getPositionX() >= winSize.width + bullet->getBoundingBox().size.width) {
      removeChild(bullet);
    }
    return;
  }

  bulletSprite = engine::Sprite::create("image/bullet.png");
  bulletSprite->setAnchorPoint({0.5f, 0.5f});
  const engine::Vec2 fish = fishSprite ? fishSprite->getPosition() : engine::Vec2{};
  bulletSprite->setPosition(fish.x + bulletSprite->getBoundingBox().size.width, fish.y);
  addChild(bulletSprite, kZBarriers, kTagBullet);
  PlaySoundEffect("sound/bubble_gun.wav");
}

}  // namespace tl
