/*
 * Resolves one pass of contacts between the fish and the things around it in the run.
 * CheckCollision measures the fish once and passes that box, or its front part, to the pickup,
 * eating and deadly checks. In these, world::Slot yields the unit or null, a contact applies its
 * effect, and the unit is removed from the scene. Meeting the shop keeper comes first and ends the
 * pass.
 */
#include <algorithm>

#include "record/player_record.h"
#include "scenes/game/contact_shapes.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/world_nodes.h"
#include "shared/sound_effect.h"

namespace tl {

void SceneGame::CheckCollision() {
  const engine::Rect fish = fishSprite->getBoundingBox();
  // The front leaves out the left quarter: a fish 80 wide at x = 100 has its front from 120 to
  // 180.
  const engine::Rect front = contact::FishFront(fish);

  if (engine::Node* keeper = world::Slot(this, shopNpcSprite, kTagShopNpc)) {
    if (contact::KeeperBox(keeper->getBoundingBox()).intersectsRect(fish)) {
      engine::log("collision shopNpc....");
      ShopOpen();
      // Nothing else is collected, eaten or hit in the pass that opens the shop.
      return;
    }
  }

  CheckItemCollision();
  CheckBulletCollision();

  CheckPickupCollision(fish);
  // Both boxes date from the start of the pass, so a fish resized here still meets the deadly
  // units with its earlier front.
  CheckEatenCollision(fish, front);
  CheckDeadlyCollision(front);
}

// Coins and shells meet the whole fish box.
void SceneGame::CheckPickupCollision(const engine::Rect& fish) {
  if (engine::Node* coin = world::Slot(this, coinSprite, kTagCoin)) {
    if (coin->getBoundingBox().intersectsRect(fish)) {
      // The burst takes its place from the coin, so it has to come before removeChild.
      contact::Show(this, coin, contact::kCoinBurst);
      // The lower of the two counts: stage 5 at level 3 pays 3 coins.
      AddCoin(std::min(g_iStageNumber, g_level));
      UpdateCoinCountLabel();
      removeChild(coin, true);
      PlaySoundEffect("sound/coin.wav");
    }
  }

  for (int i = 0; i < 10; ++i) {
    // Shell i is found under tag kTagShellFirst + i, so the ten tags must stay consecutive.
    // Several shells can be taken in one pass.
    engine::Node* shell = world::Slot(this, shellSprites[i], kTagShellFirst + i);
    if (shell == nullptr || !shell->getBoundingBox().intersectsRect(fish)) continue;
    contact::Show(this, shell, contact::kShellBurst);
    AddShell(1);
    UpdateCoinCountLabel();
    removeChild(shell, true);
    PlaySoundEffect("sound/shell.wav");
  }
}

// The shrimp meets the whole fish box; the blowfish and the octopus its front.
void SceneGame::CheckEatenCollision(const engine::Rect& fish, const engine::Rect& front) {
  if (engine::Node* shrimp = world::Slot(this, shrimpSprite, kTagShrimp)) {
    if (shrimp->getBoundingBox().intersectsRect(fish)) {
      SmallerScaleFish();
      removeChild(shrimp, true);
    }
  }

  if (engine::Node* blowfish = world::Slot(this, blowfishSprite, kTagBlowfish)) {
    if (blowfish->getBoundingBox().intersectsRect(front)) {
      BiggerScaleFish();
      removeChild(blowfish, true);
    }
  }

  if (engine::Node* octopus = world::Slot(this, octopusSprite, kTagOctopus)) {
    if (octopus->getBoundingBox().intersectsRect(front)) {
      contact::Show(this, octopus, contact::kOctopusBurst);
      // A shieldTimer of 1 or more prevents the blackout, yet the octopus bursts and disappears
      // all the same.
      if (shieldTimer < 1) StartBlackout();
      removeChild(octopus, true);
    }
  }
}

// What kills meets the fish's front, each kind with its own contact shape.
void SceneGame::CheckDeadlyCollision(const engine::Rect& front) {
  struct Deadly {
    engine::Sprite* field;
    int tag;
    engine::Rect (*box)(const engine::Rect&);
  };
  // The jellyfish has no insets; a lambda without captures converts to the function pointer that
  // Deadly holds.
  auto plain = [](const engine::Rect& r) { return r; };
  for (const Deadly& d : {Deadly{sharkSprite, kTagShark, contact::SharkBox},
                          Deadly{barrierSharkSprite, kTagBarrierShark, contact::SharkBox},
                          Deadly{sharkCompanionSprite, kTagSharkCompanion, contact::SmallSharkBox},
                          Deadly{jellyfishSprite, kTagJellyfish, plain},
                          Deadly{treeSprite, kTagTree, contact::TreeBox}}) {
    engine::Node* unit = world::Slot(this, d.field, d.tag);
    if (unit == nullptr) continue;
    const engine::Rect box = d.box(unit->getBoundingBox());
    if (!box.intersectsRect(front)) continue;
    // Dead() is asked once for every touching unit, and only a true result leads to the burst, the
    // removal and the sound.
    if (!Dead()) continue;  // the run has ended; the unit stays where it is
    if (d.tag == kTagJellyfish) {
      contact::Show(this, unit, contact::kRoundHitBurst);
    } else if (d.tag == kTagTree) {
      // Raises the burst by half the contact height: a tree 220 high has a box of 200 after the
      // inset, giving an offset of 100.
      contact::Show(this, unit, contact::kObstacleBurst, 0, static_cast<int>(box.size.height / 2));
    } else {
      contact::Show(this, unit, contact::kObstacleBurst);
    }
    removeChild(unit, true);
    PlaySoundEffect("sound/thud.wav");
  }
}

}  // namespace tl
