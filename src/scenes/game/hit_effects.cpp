/*
 * Shows the consequences of a contact: the octopus's ink, the burst where a unit was eaten, and
 * the living or dead look of the fish. The ink runs on blackoutTimer, which StartBlackout sets and
 * CountDownBlackout lowers once per world frame, reshading the overlay until EndBlackout removes
 * it. Bursts need no timer, since their action sequence ends in a callback that removes them.
 */
#include <algorithm>

#include "engine/core/comfort_settings.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/world_nodes.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr int kBlackoutFrames = 100;
constexpr float kDesignWidth = 1024;
constexpr float kBlackoutStretch = 1.2f;
constexpr float kBurstFrameSeconds = 0.05f;
// With reduced flashing the ink darkens over this many of its frames instead of at once.
constexpr int kInkFadeFrames = 30;

}  // namespace

void SceneGame::StartBlackout() {
  // A new octopus restarts the overlay rather than adding a second one.
  if (engine::Node* old = world::Slot(this, blackoutSprite, kTagBlackout)) removeChild(old, true);
  blackoutSprite = engine::Sprite::create("image/blackout.png");
  blackoutSprite->setPosition(winSize.width, 0);
  // The anchor is the bottom right corner, so on this width the picture stretches upwards only.
  if (winSize.width == kDesignWidth) blackoutSprite->setScaleY(kBlackoutStretch);
  blackoutSprite->setAnchorPoint({1, 0});
  addChild(blackoutSprite, kZBlackout, kTagBlackout);
  blackoutTimer = kBlackoutFrames;
  // Shaded at once, because with reduced flashing the ink would otherwise start at full strength
  // until the next countdown step.
  ShadeBlackout();
  PlaySoundEffect("sound/octopus.wav");
}

void SceneGame::ShadeBlackout() {
  if (!engine::comfortSettings().reducedFlash || blackoutTimer <= 0) return;
  engine::Node* ink = world::Slot(this, blackoutSprite, kTagBlackout);
  if (ink == nullptr) return;
  // At timer 100 one step is shown, an opacity of 8 out of 255; at 71 all 30 are, and the cap
  // keeps it at 255 from then on.
  const int shown = std::min(kBlackoutFrames - blackoutTimer + 1, kInkFadeFrames);
  ink->setOpacity(uint8_t(255 * shown / kInkFadeFrames));
}

void SceneGame::EndBlackout() {
  // Zeroed here too, so that ending the blackout early also stops the countdown.
  blackoutTimer = 0;
  removeChildByTag(kTagBlackout, true);
}

// Call this while the eaten unit still exists, since its position is copied. The three images take
// 0.15 seconds in all, then onEnd runs and has to remove the node with this tag.
void SceneGame::ShowEatenBurst(engine::Node* eaten, const char* first, const char* second,
                               const char* third, int tag, void (SceneGame::*onEnd)()) {
  engine::Sprite* burst = engine::Sprite::create(first);
  // Where the unit was eaten; the burst does not scroll.
  if (eaten != nullptr) burst->setPosition(eaten->getPosition());
  burst->setAnchorPoint({0.5f, 0.5f});
  addChild(burst, kZCollectibles, tag);
  burst->runAction(
      engine::Sequence::create({engine::Animate::create({first, second, third}, kBurstFrameSeconds),
                                engine::CallFunc::create([this, onEnd] { (this->*onEnd)(); })}));
}

void SceneGame::BlowFishCollisionEffect() {
  ShowEatenBurst(world::Slot(this, blowfishSprite, kTagBlowfish), "image/blowfish_fx1.png",
                 "image/blowfish_fx2.png", "image/blowfish_fx3.png", kTagBlowfishEffect,
                 &SceneGame::OnBlowFishCollisionEffectEndCallback);
}

void SceneGame::OnBlowFishCollisionEffectEndCallback() {
  removeChildByTag(kTagBlowfishEffect, true);
}

void SceneGame::ShrimpCollisionEffect() {
  ShowEatenBurst(world::Slot(this, shrimpSprite, kTagShrimp), "image/shrimp_fx1.png",
                 "image/shrimp_fx2.png", "image/shrimp_fx3.png", kTagShrimpEffect,
                 &SceneGame::OnShrimpCollisionEffectEndCallback);
}

void SceneGame::OnShrimpCollisionEffectEndCallback() {
  removeChildByTag(kTagShrimpEffect, true);
}

// True means the shield absorbed the contact and the run goes on; false means it was deadly.
bool SceneGame::Dead() {
  if (shieldTimer >= 1) return true;
  // A second deadly contact in the frame the run ended must not end it again.
  if (isGameOver) return false;
  EndGameByFail();
  return false;
}

void SceneGame::FishAlive() {
  // The old loop must stop first, or two endless animations would both keep setting the sprite's
  // image.
  fishSprite->stopAllActions();
  fishSprite->runAction(engine::RepeatForever::create(
      engine::Animate::create({"image/fish1.png", "image/fish2.png"}, 0.15f)));
  fishBubbleSprite->setVisible(true);
}

void SceneGame::FishDead() {
  fishSprite->stopAllActions();
  fishSprite->runAction(engine::RepeatForever::create(engine::Animate::create(
      {"image/fishdead1.png", "image/fishdead2.png", "image/fishdead3.png"}, 0.2f)));
  fishBubbleSprite->setVisible(false);
  // 1 rather than 0: the next CountDownItems then takes its final branch and removes the equipped
  // magnet and gun, which a timer at 0 would skip.
  magnetTimer = 1;
  gunTimer = 1;
  shieldTimer = 0;
}

}  // namespace tl
