// Node tags of the stage select scene.
#pragma once

namespace tl {

enum SceneStageSelectTag : int {
  kStageSelectTagBackground = 21,
  kStageSelectTagCoinShop = 25,
  kStageSelectTagBackMenu = 40,
  kStageSelectTagHeartPack1 = 62,
  kStageSelectTagHeartPack2 = 63,
  kStageSelectTagHeartPack3 = 64,
};

}  // namespace tl
