// Node tags of the title scene.
#pragma once

namespace tl {

enum SceneTitleTag : int {
  kTitleTagRankingMenu = 111,
  kTitleTagSoundMenu = 112,
  kTitleTagPlayMenu = 113,
  kTitleTagParticleMenu = 115,
};

}  // namespace tl
