/*
 * Resolves the fish touching a pickup and the bullet touching a unit. Both methods walk a table of
 * fields and tags, skip entries with no node on the course, and compare bounding boxes. A hit
 * shows a burst, plays a sound and removes the node; a pickup is then equipped as well.
 */
#include "scenes/game/contact_shapes.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/world_nodes.h"
#include "shared/sound_effect.h"

namespace tl {

void SceneGame::CheckItemCollision() {
  // Measured once for all three. EquipShield enlarges the fish, but the shield comes last, so no
  // later test uses an outdated box.
  const engine::Rect fish = fishSprite->getBoundingBox();
  struct Pickup {
    engine::Sprite* field;
    int tag;
    void (SceneGame::*equip)();
  };
  for (const Pickup& p : {Pickup{magnetItemSprite, kTagMagnetItem, &SceneGame::EquipMagnet},
                          Pickup{gunItemSprite, kTagGunItem, &SceneGame::EquipGun},
                          Pickup{shieldItemSprite, kTagShieldItem, &SceneGame::EquipShield}}) {
    engine::Node* item = world::Slot(this, p.field, p.tag);
    if (item == nullptr || !fish.intersectsRect(item->getBoundingBox())) continue;
    // The burst is given the item itself, so it has to come before the removal.
    contact::Show(this, item, contact::kItemBurst);
    PlaySoundEffect("sound/getitem.wav");
    removeChild(item, true);
    (this->*p.equip)();
  }
}

void SceneGame::CheckBulletCollision() {
  engine::Node* bullet = world::Slot(this, bulletSprite, kTagBullet);
  if (bullet == nullptr) return;
  struct Target {
    engine::Sprite* field;
    int tag;
    const contact::Burst* burst;
  };
  // Shrimps are too small to be hit.
  for (const Target& t :
       {Target{sharkSprite, kTagShark, &contact::kObstacleBurst},
        Target{barrierSharkSprite, kTagBarrierShark, &contact::kObstacleBurst},
        Target{sharkCompanionSprite, kTagSharkCompanion, &contact::kObstacleBurst},
        Target{jellyfishSprite, kTagJellyfish, &contact::kRoundHitBurst},
        Target{treeSprite, kTagTree, &contact::kObstacleBurst},
        Target{blowfishSprite, kTagBlowfish, &contact::kRoundHitBurst},
        Target{octopusSprite, kTagOctopus, &contact::kRoundHitBurst}}) {
    engine::Node* unit = world::Slot(this, t.field, t.tag);
    // A hit does not use up the bullet: it goes on to the remaining targets and can remove several
    // in one frame. GenerateBullet takes it away beyond the right edge.
    if (unit == nullptr || !unit->getBoundingBox().intersectsRect(bullet->getBoundingBox())) {
      continue;
    }
    contact::Show(this, unit, *t.burst);
    PlaySoundEffect("sound/thud.wav");
    removeChild(unit, true);
  }
}

}  // namespace tl
