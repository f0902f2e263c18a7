// Node tags of the stage select scene.
#pragma once

#include "shared/coin_shop.h"

namespace tl {

enum SceneStageSelectTag : int {
  kStageSelectTagBackground = 21,
  kStageSelectTagCoinShop = kCoinShopPanelTag,
  kStageSelectTagBackMenu = 40,
  kStageSelectTagHeartPack1 = 62,
  kStageSelectTagHeartPack2 = 63,
  kStageSelectTagHeartPack3 = 64,
};

}  // namespace tl
