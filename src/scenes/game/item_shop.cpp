// The shop keeper on the course and the item shop it opens: magnet, gun and shield for coins.
#include <climits>

#include "engine/core/engine.h"
#include "host/host_bridge.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

constexpr float kShopNpcBigScale = 2.6f;
constexpr float kShopNpcScale = 1.2f;
constexpr float kBlinkFrameSeconds = 0.35f;
constexpr int kPanelButtonZ = 16;
constexpr int kPanelCoinShopButtonZ = 17;
constexpr int kBlinkZ = 17;
constexpr int kPurchasesReported = 50;
// The shop opens under a finger that is tapping to steer: a tap that begins within this many
// ticks (250 ms) of it buys nothing. Counted on the game's own clock, so replays agree.
constexpr uint64_t kShopArmTicks = 15;

constexpr int kMagnetPrice = 30;
constexpr int kGunPrice = 50;
constexpr int kShieldPrice = 100;

// Reaches only menus that are direct children of the panel; menus nested deeper keep their state.
void EnablePanelButtons(engine::Node* panel, bool enabled) {
  for (engine::Node* child : panel->getChildren()) {
    if (auto* menu = dynamic_cast<engine::Menu*>(child)) menu->setEnabled(enabled);
  }
}

// The anchor belongs to the item, while the position is that of the menu around it, in panel
// coordinates. A blinking button gets an overlay, pinned to the item's lower left corner, that
// alternates between the normal and pressed images.
engine::Menu* MakePanelButton(const char* normal, const char* pressed, engine::Vec2 anchor,
                              engine::Vec2 at, engine::MenuItem::Callback cb, bool blink) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(normal, pressed, std::move(cb));
  item->setAnchorPoint(anchor);
  if (blink) {
    engine::Sprite* overlay = engine::Sprite::create(normal);
    overlay->setAnchorPoint({0, 0});
    overlay->setPosition(0, 0);
    item->addChild(overlay, kBlinkZ);
    overlay->runAction(engine::RepeatForever::create(
        engine::Animate::create({normal, pressed}, kBlinkFrameSeconds)));
  }
  engine::Menu* menu = engine::Menu::create(item);
  menu->setPosition(at);
  return menu;
}

}  // namespace

void SceneGame::GenerateShopNpc(bool big) {
  engine::log("GenerateShopNpc(%d)", score);
  // A keeper still on the course is replaced, so there are never two under this tag.
  removeChildByTag(kTagShopNpc);

  shopNpcSprite = engine::Sprite::create("image/shop_npc1.png");
  const float width = shopNpcSprite->getBoundingBox().size.width;
  shopNpcSprite->setAnchorPoint({0.5f, 0});
  shopNpcSprite->setPosition(winSize.width + width, 0);
  shopNpcSprite->setScale(big ? kShopNpcBigScale : kShopNpcScale);
  addChild(shopNpcSprite, kZEscorts, kTagShopNpc);
  shopNpcSprite->runAction(engine::RepeatForever::create(
      engine::Animate::create({"image/shop_npc1.png", "image/shop_npc2.png"}, kBlinkFrameSeconds)));
}

// Also called by update() when the shop counts as open but its panel is missing, so it has to work
// from any state: a leftover panel is removed before the new one is built.
void SceneGame::ShopOpen() {
  engine::log("ShopOpen()");
  if (g_sfx) engine::AudioEngine::getInstance().pauseBackgroundMusic();
  removeChildByTag(kTagItemShopBg);

  itemShopBg = engine::Sprite::create("image/itemshop_bg.png");
  itemShopBg->setAnchorPoint({0.5f, 0.5f});
  itemShopBg->setPosition(winSize.width / 2, winSize.height / 2);
  addChild(itemShopBg, kZItemShop, kTagItemShopBg);

  const engine::Size panel = itemShopBg->getContentSize();
  const float pw = panel.width;
  const float ph = panel.height;
  // The cast drops the fraction: a panel 401 high gives 170.5 and so a row at 170.
  const float row = static_cast<float>(static_cast<int>(ph / 2 - 30));
  const engine::Vec2 centre{0.5f, 0.5f};

  // The three items share one row, the outer two moved 30 outwards from the quarter points. On a
  // panel 800 wide they sit at 170, 400 and 630.
  itemShopBg->addChild(
      MakePanelButton(
          "image/itembuy_magnet.png", "image/itembuy_magnet_push.png", centre, {pw / 4 - 30, row},
          [this](engine::Node* s) { OnMenuShopButtonCallback1(s); }, true),
      kPanelButtonZ);
  itemShopBg->addChild(
      MakePanelButton(
          "image/itembuy_gun.png", "image/itembuy_gun_push.png", centre, {pw / 2, row},
          [this](engine::Node* s) { OnMenuShopButtonCallback2(s); }, true),
      kPanelButtonZ);
  itemShopBg->addChild(
      MakePanelButton(
          "image/itembuy_shield.png", "image/itembuy_shield_push.png", centre,
          {pw * 3 / 4 + 30, row}, [this](engine::Node* s) { OnMenuShopButtonCallback3(s); }, true),
      kPanelButtonZ);
  // Anchored by its top right corner, this button sticks out 10 past the panel's right edge.
  itemShopBg->addChild(MakePanelButton(
                           "image/close.png", "image/close.png", {1, 1}, {pw + 10, ph - 10},
                           [this](engine::Node* s) { OnMenuShopCloseButtonCallback(s); }, false),
                       kPanelButtonZ);
  itemShopBg->addChild(
      MakePanelButton(
          "image/btn_coinshop.png", "image/btn_coinshop_push.png", {0, 1}, {pw - 10, -20},
          [this](engine::Node* s) { OnMenuCoinShopOpenButtonCallback(s); }, false),
      kPanelCoinShopButtonZ);

  // All buttons start disabled, and the tick noted next is what ArmShopButtons measures from.
  // Buttons added after this call would miss the delay.
  EnablePanelButtons(itemShopBg, false);
  shopOpenedTick_ = engine::Director::getInstance()->getTotalFrames();
  // From here on update() returns before the world frame, so units, score and item timers stand
  // still.
  isShopOpen = true;
}

// Runs at the top of every update(), ahead of the pause check. A shop opened at tick 1000 takes
// taps from tick 1015; after that the buttons are simply enabled again each frame, even under the
// coin shop, so the callbacks need their own guards.
void SceneGame::ArmShopButtons() {
  if (!isShopOpen) return;
  engine::Node* panel = getChildByTag(kTagItemShopBg);
  if (panel == nullptr) return;
  if (engine::Director::getInstance()->getTotalFrames() - shopOpenedTick_ >= kShopArmTicks) {
    EnablePanelButtons(panel, true);
  }
}

void SceneGame::ShopClose() {
  engine::log("ShopClose.");
  // A purchase has already paid by now, so this save includes the reduced coin balance.
  SaveData(true);
  isShopOpen = false;
  // Obstacles are cleared so that the fish does not resume right in front of one. Shrimps,
  // blowfish and octopuses stay.
  for (int tag : {kTagShark, kTagTree, kTagBarrierShark, kTagSharkCompanion, kTagJellyfish}) {
    removeChildByTag(tag);
  }
  removeChildByTag(kTagItemShopBg);
  removeChildByTag(kTagShopNpc);
  if (g_sfx) engine::AudioEngine::getInstance().resumeBackgroundMusic();
}

namespace {

// The purchase count only ever grows; the host hears about the first 50.
void CountPurchase() {
  // Stops at INT_MAX, as overflowing a signed int is undefined behaviour. The 50th purchase is
  // still reported, the 51st is not.
  if (g_achievementBuy50Items < INT_MAX) ++g_achievementBuy50Items;
  if (g_achievementBuy50Items >= 1 && g_achievementBuy50Items <= kPurchasesReported) {
    callJavaAchievementUpdate3(1);
  }
}

// The order is pay, count, close, equip. If SubCoin refuses, nothing is counted or equipped and
// the item shop stays open with the coin shop inside it. Taps are ignored while the coin shop is
// open or the game is paused.
void BuyItem(SceneGame& scene, const char* line, int price, void (SceneGame::*equip)()) {
  if (scene.isCoinShopOpen || scene.isPaused) return;
  engine::log("%s", line);
  if (scene.SubCoin(price)) {
    PlaySoundEffect("sound/button_click.wav");
    CountPurchase();
    scene.ShopClose();
    (scene.*equip)();
    return;
  }
  engine::log("lack of coins.");
  PlaySoundEffect("sound/button_fail.wav");
  scene.CoinShopOpen();
}

}  // namespace

// The three item callbacks differ only in price and equip method; the text is just for the log.
void SceneGame::OnMenuShopButtonCallback1(engine::Node* sender) {
  (void)sender;
  BuyItem(*this, "1 : magnet", kMagnetPrice, &SceneGame::EquipMagnet);
}

void SceneGame::OnMenuShopButtonCallback2(engine::Node* sender) {
  (void)sender;
  BuyItem(*this, "2 : gun", kGunPrice, &SceneGame::EquipGun);
}

void SceneGame::OnMenuShopButtonCallback3(engine::Node* sender) {
  (void)sender;
  BuyItem(*this, "3 : shield", kShieldPrice, &SceneGame::EquipShield);
}

void SceneGame::OnMenuShopCloseButtonCallback(engine::Node* sender) {
  (void)sender;
  // The item shop must not close beneath an open coin shop, whose panel is its child and would go
  // with it.
  if (isCoinShopOpen || isPaused) return;
  PlaySoundEffect("sound/button_click.wav");
  ShopClose();
}

void SceneGame::OnMenuCoinShopOpenButtonCallback(engine::Node* sender) {
  (void)sender;
  if (isCoinShopOpen || isPaused) return;
  PlaySoundEffect("sound/button_click.wav");
  CoinShopOpen();
}

}  // namespace tl
