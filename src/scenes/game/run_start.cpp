/*
 * Puts the scene into a fresh run inside the same object and shows the touch guide. StartGame pays
 * a heart, clears the nodes of the last run, resets the counters, and then sets up the fish, the
 * start line, the buttons and the music. It does not check that a heart is left, so that is up to
 * whoever calls it or offers the button.
 */
#include "record/player_record.h"
#include "host/host_bridge.h"
#include "scenes/game/scene_game.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

// Equals the constant in scene_game.cpp that ResetVariables copies to fishBaseScale; if only one
// is changed, a restarted fish no longer matches its base scale.
constexpr float kFishScale = 0.4f;
constexpr float kGuideFrameSeconds = 0.35f;
constexpr int kGuideRepeats = 4;

}  // namespace

void SceneGame::StartGame() {
  engine::log("Start Game...");
  g_heartCount -= 1;
  UpdateHeartLabel();
  callJavaHideAds();
  RemoveAllObjects();
  for (int tag : {kTagItemShopBg, kTagShopNpc, kTagEquipMagnet, kTagEquipGun, kTagEquipShield,
                  kTagMagnetItem, kTagGunItem, kTagShieldItem, kTagEnding, kTagEndLine}) {
    removeChildByTag(tag, true);
  }
  // Sets score to the stage's start value, so it has to come before UpdateScoreLabel.
  ResetVariables();
  FishAlive();
  UpdateScoreLabel();
  centerLabel->setString("");
  fishSprite->setPosition(fishStartPosition);
  fishSprite->setScale(kFishScale);
  scrollSpeed = 5;
  isGameOver = false;
  for (int tag : {kTagHomeMenu, kTagMiddleMenu, kTagRightMenu}) removeChildByTag(tag, true);
  pauseMenu->setVisible(true);
  ViewTouchGuide(false);

  removeChildByTag(kTagStartLine, true);
  startLineSprite = engine::Sprite::create("image/start_line1.png");
  startLineSprite->setPosition(0, winSize.height - 100);
  startLineSprite->setAnchorPoint({0, 1});
  addChild(startLineSprite, kZLines, kTagStartLine);

  if (g_sfx) {
    PlaySoundEffect("sound/start.wav");
    engine::AudioEngine::getInstance().playBackgroundMusic("sound/bgm_bubble.wav", true);
  }
  highScoreLabel->setColor(engine::Color3B::magenta());
}

void SceneGame::ViewTouchGuide(bool forever) {
  // Takes away the endless guide that init put up, or one left from a quick restart, before adding
  // the new one.
  removeChildByTag(kTagTouchGuide, true);
  engine::Sprite* guide = engine::Sprite::create("image/touchguide1.png");
  guide->setPosition(winSize.width * 4 / 5 - 20, winSize.height / 4);
  guide->setAnchorPoint({0.5f, 0.5f});
  addChild(guide, kZHud, kTagTouchGuide);
  auto* blink = engine::Animate::create({"image/touchguide1.png", "image/touchguide2.png"},
                                        kGuideFrameSeconds);
  if (forever) {
    guide->runAction(engine::RepeatForever::create(blink));
  } else {
    // Two images at 0.35 seconds each, shown four times, keep the guide up for 2.8 seconds; the
    // callback then removes it.
    guide->runAction(engine::Sequence::create(
        {engine::Repeat::create(blink, kGuideRepeats),
         engine::CallFunc::create([this] { OnTouchGuideActionEndCallback(); })}));
  }
}

void SceneGame::OnTouchGuideActionEndCallback() {
  engine::log("OnTouchGuideActionEndCallback.");
  removeChildByTag(kTagTouchGuide, true);
}

}  // namespace tl
