#include "scenes/game/kept_pointers.h"

namespace tl {

namespace {

/// Whether the node still hangs in the scene's tree. Only called from the frame update, where
/// every kept pointer is either null or names a node that is alive: the previous frame's update
/// cleared the others, and a node removed since then is freed only at the end of this frame.
bool inScene(const engine::Node* node, const SceneGame& game) {
  for (const engine::Node* n = node; n; n = n->getParent()) {
    if (n == &game) return true;
  }
  return false;
}

}  // namespace

void ForgetRemovedNodes(SceneGame& game) {
#define TL_FORGET_KEPT(field) \
  if (game.field && !inScene(game.field, game)) game.field = nullptr;
  TL_SCENE_GAME_KEPT_POINTERS(TL_FORGET_KEPT)
#undef TL_FORGET_KEPT
  for (engine::Sprite*& shell : game.shellSprites) {
    if (shell && !inScene(shell, game)) shell = nullptr;
  }
}

}  // namespace tl
