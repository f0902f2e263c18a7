// The run scene's coin shop opens inside the item shop panel.
#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"

namespace tl {

// Needs the item shop panel as parent; without it, the call logs and does nothing.
void SceneGame::CoinShopOpen() {
  engine::log("CoinShopOpen()");
  engine::Node* panel = getChildByTag(kTagItemShopBg);
  if (!panel) {
    engine::log("CoinShopOpen() : There is no ShopBG.");
    return;
  }
  // An earlier coin shop panel goes first, so opening twice does not stack two.
  panel->removeChildByTag(kTagCoinShopBg);
  const engine::Size size = panel->getContentSize();
  BuildCoinShopPanel(panel, size.width / 2, size.height / 2);
}

void SceneGame::CoinShopClose() {
  engine::log("CoinShopClose.");
  engine::Node* panel = getChildByTag(kTagItemShopBg);
  if (!panel) {
    engine::log("CoinShopClose() : There is no ShopBG.");
    return;
  }
  // Clearing the flag lets the item shop's buttons respond again, as their callbacks ignore taps
  // while it is set.
  isCoinShopOpen = false;
  panel->removeChildByTag(kTagCoinShopBg);
  coinShopBg = nullptr;
}

}  // namespace tl
