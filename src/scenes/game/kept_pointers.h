// The node pointers the run scene keeps, listed once: the scene clears the ones whose node has
// left it, and the soak test checks that none is stale.
#pragma once

#include "scenes/game/scene_game.h"

// Every single node pointer field of SceneGame and of the mixins it inherits.
#define TL_SCENE_GAME_KEPT_POINTERS(X)                                                           \
  X(fishSprite)                                                                                  \
  X(fishBubbleSprite)                                                                            \
  X(shrimpSprite) X(blowfishSprite) X(octopusSprite) X(coinSprite) X(sharkSprite) X(treeSprite)  \
      X(barrierSharkSprite) X(sharkCompanionSprite) X(jellyfishSprite) X(magnetItemSprite)       \
          X(gunItemSprite) X(shieldItemSprite) X(bulletSprite) X(magnetSprite)                   \
              X(magnetEffectSprite) X(gunSprite) X(shieldSprite) X(shopNpcSprite) X(itemShopBg)  \
                  X(blackoutSprite) X(startLineSprite) X(endLineSprite) X(cutsceneSharkSprite)   \
                      X(progressLabel) X(highScoreLabel) X(centerLabel) X(highscoreBarBg)        \
                          X(barBackground) X(progressBar) X(pauseMenu) X(homeMenu) X(middleMenu) \
                              X(rightMenu) X(coinMarkSprite) X(shellMarkSprite) X(coinLabel)     \
                                  X(shellLabel) X(heartIconSprite) X(heartLabel)                 \
                                      X(heartRestoreProgressBar) X(coinShopBg)

namespace tl {

/// Calls fn(name, pointer) for every node pointer the scene keeps (the ten shells included).
template <class Fn>
void ForEachKeptNodePointer(const SceneGame& game, Fn fn) {
#define TL_VISIT_KEPT(field) fn(#field, static_cast<const engine::Node*>(game.field));
  TL_SCENE_GAME_KEPT_POINTERS(TL_VISIT_KEPT)
#undef TL_VISIT_KEPT
  for (const engine::Sprite* shell : game.shellSprites) {
    fn("shellSprites", static_cast<const engine::Node*>(shell));
  }
}

/// Clears every kept pointer whose node is no longer part of the scene, so that a pointer is
/// either null or names a live node of the scene. Call it from the frame update only (it
/// follows the pointers, which is safe there and nowhere else). Allocates nothing.
void ForgetRemovedNodes(SceneGame& game);

}  // namespace tl
