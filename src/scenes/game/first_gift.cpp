// The first gift: 300 coins, offered until taken once; the first run waits for it.
#include "engine/core/engine.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr int kFirstGiftCoins = 300;
constexpr float kGlowFrameSeconds = 0.2f;

}  // namespace

void SceneGame::GiveFirstGift() {
  if (g_firstGift) return;
  if (getChildByTag(kTagFirstGift)) return;

  const engine::Vec2 centre{winSize.width / 2, winSize.height / 2};
  engine::MenuItemImage* button =
      engine::MenuItemImage::create("image/firstgift1.png", "image/firstgift1.png",
                                    [this](engine::Node* s) { OnMenuFirstGiftCallback(s); });
  engine::Menu* menu = engine::Menu::create(button);
  menu->setPosition(centre);
  addChild(menu, kZHud, kTagFirstGift);

  engine::Sprite* glow = engine::Sprite::create("image/firstgift1.png");
  glow->setAnchorPoint({0.5f, 0.5f});
  glow->setPosition(centre);
  addChild(glow, kZHudTop, kTagFirstGiftGlow);
  glow->runAction(engine::RepeatForever::create(engine::Animate::create(
      {"image/firstgift1.png", "image/firstgift2.png"}, kGlowFrameSeconds)));
}

void SceneGame::OnMenuFirstGiftCallback(engine::Node* sender) {
  (void)sender;
  removeChildByTag(kTagFirstGift);
  removeChildByTag(kTagFirstGiftGlow);
  // Taken whatever the wallet's cap keeps back: a gift left owed would hold every run for good.
  AddCoin(kFirstGiftCoins);
  g_firstGift = true;
  PlaySoundEffect("sound/getitem.wav");
  SaveData(true);
}

}  // namespace tl
