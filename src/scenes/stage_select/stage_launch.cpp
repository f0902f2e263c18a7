// A tap on a stage button: launch, or the heart packs when no heart is left.
#include <string>

#include "record/player_record.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "shared/sound_effect.h"

namespace tl {

namespace {

// The tag does double duty: it places the pack's menu in the scene and later tells whether that
// pack is already on screen.
struct HeartPack {
  int tag;
  int hearts;
  int price;
  const char* logLine;
};

// Order matters here: the position in this table picks the callback and the screen column in
// ShowHeartPackOffer, and it is the index the three buy callbacks pass to BuyHeartPack.
constexpr HeartPack kHeartPacks[] = {
    {kStageSelectTagHeartPack1, 10, 100, "HeartBuyButton1"},
    {kStageSelectTagHeartPack2, 30, 200, "HeartBuyButton2"},
    {kStageSelectTagHeartPack3, 90, 500, "HeartBuyButton3"},
};
constexpr int kHeartPackZ = 16;
constexpr int kHeartPackLabelZ = 17;

}  // namespace

// Tests run in the order lock, range, hearts, so a locked stage is only logged and does not bring
// up the heart packs.
void SceneStageSelect::OnMenuStageButtonCallback(engine::Node* sender, int stageNumber) {
  (void)sender;
  if (stageNumber > g_lastUnlockStageNumber) {
    engine::log("OnMenuStageButtonCallback Locked Stage : %d", stageNumber);
    return;
  }
  // Reached only by numbers up to g_lastUnlockStageNumber, so it stops zero, negatives, and
  // numbers past kStageCount when the unlock value itself is larger than that.
  if (stageNumber < 1 || stageNumber > kStageCount) {
    engine::log("%s : Invalid StageNumber (%d)", "OnMenuStageButtonCallback", stageNumber);
    return;
  }
  if (g_heartCount < 1) {
    engine::log("Not Enough Heart.");
    ShowHeartPackOffer();
    return;
  }
  g_iStageNumber = stageNumber;
  engine::log("OnMenuStageButtonCallback : %d", stageNumber);
  loadingLabel->setVisible(true);
  // The tap only records the request, after g_iStageNumber is set; g_heartCount is not reduced
  // here.
  isStageLaunchRequested = true;
}

void SceneStageSelect::ShowHeartPackOffer() {
  const float centreX = visibleOrigin.x + visibleSize.width / 2;
  const float centreY = visibleOrigin.y + visibleSize.height / 2;
  for (int i = 0; i < 3; ++i) {
    const HeartPack& pack = kHeartPacks[i];
    // A pack still on screen is left alone, so repeated taps without hearts do not stack menus
    // under the same tag.
    if (getChildByTag(pack.tag) != nullptr) continue;

    engine::MenuItem::Callback cb;
    switch (i) {
      case 0:
        cb = [this](engine::Node* s) { OnMenuHeartBuyButton1Callback(s); };
        break;
      case 1:
        cb = [this](engine::Node* s) { OnMenuHeartBuyButton2Callback(s); };
        break;
      default:
        cb = [this](engine::Node* s) { OnMenuHeartBuyButton3Callback(s); };
        break;
    }
    auto* button =
        engine::MenuItemImage::create("image/heartbuy.png", "image/heartbuy_push.png", cb);
    button->setAnchorPoint({0.5f, 0.5f});
    const engine::Size size = button->getContentSize();

    engine::Menu* menu = engine::Menu::create(button);
    // The middle pack sits on the centre: i = 0, 1, 2 gives offsets of -1, 0 and +1 times (width +
    // 10).
    menu->setPosition(centreX + (i - 1) * (size.width + 10), centreY);
    addChild(menu, kHeartPackZ, pack.tag);

    engine::Label* hearts =
        engine::Label::createWithSystemFont(std::to_string(pack.hearts), "Gurmukhi MN", 50);
    hearts->setColor(engine::Color3B::blue());
    hearts->setAnchorPoint({0.5f, 0.5f});
    // The labels are children of the button, so their positions count from the button and not from
    // the screen; removing the pack's menu takes them along.
    hearts->setPosition(size.width / 2, size.height / 2 + 40);
    button->addChild(hearts, kHeartPackLabelZ);

    engine::Label* price =
        engine::Label::createWithSystemFont(std::to_string(pack.price), "Gurmukhi MN", 40);
    price->setColor(engine::Color3B::black());
    price->setAnchorPoint({0.5f, 0.5f});
    price->setPosition(size.width / 2 + 27, size.height / 2 - 63);
    button->addChild(price, kHeartPackLabelZ);
  }
}

void SceneStageSelect::RemoveHeartPackOffer() {
  for (const HeartPack& pack : kHeartPacks) removeChildByTag(pack.tag);
}

// An exact balance is enough: with 100 coins, index 0 leaves 0 coins and adds 10 hearts. Both
// outcomes take the offer down; a short balance changes neither count and opens the coin shop
// instead. The index must be 0 to 2, as it is not checked.
void SceneStageSelect::BuyHeartPack(int index) {
  const HeartPack& pack = kHeartPacks[index];
  engine::log("%s", pack.logLine);
  if (g_coinCount >= pack.price) {
    g_coinCount -= pack.price;
    UpdateCoinCountLabel();
    g_heartCount += pack.hearts;
    UpdateHeartLabel();
    RemoveHeartPackOffer();
    PlaySoundEffect("sound/getitem.wav");
    return;
  }
  engine::log("Not enough coins.");
  RemoveHeartPackOffer();
  PlaySoundEffect("sound/button_fail.wav");
  CoinShopOpen();
}

void SceneStageSelect::OnMenuHeartBuyButton1Callback(engine::Node* sender) {
  (void)sender;
  BuyHeartPack(0);
}

void SceneStageSelect::OnMenuHeartBuyButton2Callback(engine::Node* sender) {
  (void)sender;
  BuyHeartPack(1);
}

void SceneStageSelect::OnMenuHeartBuyButton3Callback(engine::Node* sender) {
  (void)sender;
  BuyHeartPack(2);
}

}  // namespace tl
