// The coin shop panel of the stage select scene: a child of the scene at the visible centre.
#include "scenes/stage_select/scene_stage_select.h"

namespace tl {

void SceneStageSelect::CoinShopOpen() {
  engine::log("CoinShopOpen()");
  if (getChildByTag(kStageSelectTagCoinShop) != nullptr) removeChildByTag(kStageSelectTagCoinShop);
  BuildCoinShopPanel(this, visibleOrigin.x + visibleSize.width / 2,
                     visibleOrigin.y + visibleSize.height / 2);
  isCoinShopOpen = true;
}

void SceneStageSelect::CoinShopClose() {
  engine::log("CoinShopClose.");
  isCoinShopOpen = false;
  if (getChildByTag(kStageSelectTagCoinShop) != nullptr) removeChildByTag(kStageSelectTagCoinShop);
  coinShopBg = nullptr;
}

}  // namespace tl
