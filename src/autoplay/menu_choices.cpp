// Which button autoplay taps on each screen: play on the title, the furthest unlocked stage (or
// a heart pack) on the stage select, the first gift, next stage or home on the end screens,
// resume on the pause screen, and the best item the coins buy in the shop.
#include <string>

#include "autoplay/autoplay.h"
#include "engine/core/engine.h"
#include "engine/core/inspect.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/scene_game_tags.h"

namespace tl {

using engine::Node;
using engine::inspect::findFrontMost;

namespace {

constexpr int kTitlePlayTag = 113;
constexpr int kHeartPackTag = 62;

bool hasImage(Node* node, const char* path) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(node);
  return item && item->getNormalImage() == path;
}

}  // namespace

void Autoplay::handleMenus(Node* layer) {
  if (Node* play = layer->getChildByTag(kTitlePlayTag)) {
    tapButton(play);
    return;
  }
  // Stage select: buy hearts when the offer is up, else play the furthest unlocked stage.
  if (Node* pack = layer->getChildByTag(kHeartPackTag)) {
    tapButton(pack);
    return;
  }
  Node* close = findFrontMost(layer, [](Node* n) { return hasImage(n, "image/close1.png"); });
  if (close) {
    tapButton(close);
    return;
  }
  const std::string wanted = std::to_string(g_lastUnlockStageNumber);
  Node* label = findFrontMost(layer, [&](Node* n) {
    auto* l = dynamic_cast<engine::Label*>(n);
    return l && l->getString() == wanted && dynamic_cast<engine::MenuItem*>(n->getParent());
  });
  if (label) {
    tapButton(label->getParent());
    return;
  }
  int wantedPage = (g_lastUnlockStageNumber - 1) / 24 + 1;
  const char* arrow = wantedPage > g_currentPage ? "image/ui_right.png" : "image/ui_left.png";
  if (Node* a = findFrontMost(layer, [&](Node* n) { return hasImage(n, arrow); })) tapButton(a);
}

void Autoplay::handleGame(SceneGame& game) {
  if (Node* gift = game.getChildByTag(kTagFirstGift)) {
    tapButton(gift);
    return;
  }
  if (!game.isGameStarted) {
    if (cooldown_ == 0) fingerDown();
    return;
  }
  if (game.isGameOver) {
    fingerUp();
    if (Node* next = game.getChildByTag(kTagRightMenu)) {
      if (!tapButton(next)) return;
    } else if (Node* home = game.getChildByTag(kTagHomeMenu)) {
      tapButton(home);
    }
    return;
  }
  if (game.isPaused) {
    if (Node* resume = game.getChildByTag(kTagRightMenu)) tapButton(resume);
    return;
  }
  if (game.isShopOpen) {
    fingerUp();
    Node* panel = game.getChildByTag(kTagItemShopBg);
    if (!panel) return;
    if (game.isCoinShopOpen) {
      tapButton(findFrontMost(panel, [](Node* n) { return hasImage(n, "image/close1.png"); }));
      return;
    }
    const char* want = g_coinCount >= 100  ? "image/itembuy_shield.png"
                       : g_coinCount >= 50 ? "image/itembuy_gun.png"
                       : g_coinCount >= 30 ? "image/itembuy_magnet.png"
                                           : "image/close.png";
    tapButton(findFrontMost(panel, [&](Node* n) { return hasImage(n, want); }));
    return;
  }
  steer(game);
}

}  // namespace tl
