#include "scenes/game/kept_pointers.h"

#include <algorithm>
#include <array>

namespace tl {

namespace {

// The run scene holds well under this many nodes (about a hundred at its busiest).
constexpr size_t kMaxNodes = 1024;

void collect(const engine::Node* node, std::array<const engine::Node*, kMaxNodes>& out, size_t& n) {
  if (n < out.size()) out[n++] = node;
  for (const engine::Node* child : node->getChildren()) collect(child, out, n);
}

}  // namespace

void ForgetRemovedNodes(SceneGame& game) {
  std::array<const engine::Node*, kMaxNodes> nodes;
  size_t n = 0;
  collect(&game, nodes, n);
  if (n == kMaxNodes) return;  // too many to be sure: leave the pointers alone
  std::sort(nodes.begin(), nodes.begin() + n);
  auto inScene = [&](const engine::Node* p) {
    return std::binary_search(nodes.begin(), nodes.begin() + n, p);
  };
#define TL_FORGET_KEPT(field) \
  if (game.field && !inScene(game.field)) game.field = nullptr;
  TL_SCENE_GAME_KEPT_POINTERS(TL_FORGET_KEPT)
#undef TL_FORGET_KEPT
  for (engine::Sprite*& shell : game.shellSprites) {
    if (shell && !inScene(shell)) shell = nullptr;
  }
}

}  // namespace tl
