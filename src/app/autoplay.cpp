/*
 * Plays the game unattended by queueing the touches a player would make. Each beforeTick() call
 * first releases a button pressed on the call before, then waits out transitions, then looks at
 * the running scene's first child: a SceneGame is steered or has its buttons pressed, and other
 * layers are handled as menus. Steering and button taps share touch 0, so a tap lifts the steering
 * finger first and the finger stays up until the tap is released. The calls must come once per
 * tick, since they also count down the pause between taps.
 */
#include "app/autoplay.h"

#include <cmath>
#include <string>

#include "app/player_record.h"
#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/scene_game_tags.h"

namespace tl {

using engine::Director;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr int kTitlePlayTag = 113;
constexpr int kHeartPackTag = 62;
constexpr int kButtonCooldownFrames = 20;
constexpr int kLookaheadFrames = 70;
constexpr float kSafetyMargin = 10;

/// The first node under root, front-most first, that satisfies pred and is visible in the tree.
template <class Pred>
Node* findFrontMost(Node* root, Pred pred) {
  if (!root || !root->isVisible()) return nullptr;
  const auto& kids = root->getChildren();
  // Later children are drawn on top, so the walk runs backwards and tries children before their
  // parent. An invisible node rules out its whole subtree.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    if (Node* hit = findFrontMost(*it, pred)) return hit;
  }
  return pred(root) ? root : nullptr;
}

// Takes either a menu item itself or a container, whose first visible direct child item is used;
// deeper items are not searched.
engine::MenuItem* itemOf(Node* node) {
  if (!node) return nullptr;
  if (auto* item = dynamic_cast<engine::MenuItem*>(node)) return item;
  for (Node* child : node->getChildren()) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(child); item && item->isVisible()) {
      return item;
    }
  }
  return nullptr;
}

bool hasImage(Node* node, const char* path) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(node);
  return item && item->getNormalImage() == path;
}

/// The rectangle a deadly unit kills with (the same insets as the collision rules).
bool deadlyRect(SceneGame& game, int tag, Rect* out) {
  Node* node = game.getChildByTag(tag);
  if (!node) return false;
  Rect b = node->getBoundingBox();
  float x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
  // The box is cut on the right as well as above and below: a shark of 140 by 100 kills with 100
  // by 40, starting 30 above its bottom edge. Tags without a case, such as the jellyfish, use the
  // full box.
  switch (tag) {
    case kTagShark:
    case kTagBarrierShark:
      *out = Rect(x, y + 30, w - 40, h - 60);
      return true;
    case kTagSharkCompanion:
      *out = Rect(x, y + 20, w - 30, h - 40);
      return true;
    case kTagTree:
      *out = Rect(x + 20, y, w - 40, h - 20);
      return true;
    default:
      *out = b;
      return true;
  }
}

}  // namespace

void Autoplay::setEnabled(bool on) {
  enabled_ = on;
  if (!on) fingerUp();
}

void Autoplay::fingerDown() {
  if (fingerIsDown_ || tapPending_) return;
  Director::getInstance()->pushTouchBegan(0, kFingerSpot);
  fingerIsDown_ = true;
}

void Autoplay::fingerUp() {
  if (!fingerIsDown_) return;
  Director::getInstance()->pushTouchEnded(0, kFingerSpot);
  fingerIsDown_ = false;
}

// Queues only the press; the release follows in the next beforeTick(), so the two fall in
// different ticks. A null node is fine, which lets callers pass on a search that found nothing.
bool Autoplay::tapButton(Node* node) {
  engine::MenuItem* item = itemOf(node);
  if (!item || !item->isVisibleInTree() || cooldown_ > 0 || tapPending_) return false;
  fingerUp();
  Rect r = item->getBoundingBoxInWorld();
  tapPoint_ = {r.getMidX(), r.getMidY()};
  Director::getInstance()->pushTouchBegan(0, tapPoint_);
  tapPending_ = true;
  // The releasing call returns before counting down, so with 20 frames the next tap can come 21
  // calls after this one.
  cooldown_ = kButtonCooldownFrames;
  return true;
}

void Autoplay::beforeTick() {
  if (!enabled_) return;
  Director* director = Director::getInstance();
  // Comes before the transition check, so a button that starts a scene change still gets its
  // release.
  if (tapPending_) {
    director->pushTouchEnded(0, tapPoint_);
    tapPending_ = false;
    return;
  }
  if (cooldown_ > 0) --cooldown_;
  if (director->isInTransition()) {
    fingerUp();
    return;
  }
  engine::Scene* scene = director->getRunningScene();
  if (!scene || scene->getChildren().empty()) return;
  Node* layer = scene->getChildren().front();
  if (auto* game = dynamic_cast<SceneGame*>(layer)) {
    handleGame(*game);
  } else {
    fingerUp();
    handleMenus(layer);
  }
}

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
  // The parent must be a menu item, so the same digits in some other label are not taken for the
  // stage button.
  Node* label = findFrontMost(layer, [&](Node* n) {
    auto* l = dynamic_cast<engine::Label*>(n);
    return l && l->getString() == wanted && dynamic_cast<engine::MenuItem*>(n->getParent());
  });
  if (label) {
    tapButton(label->getParent());
    return;
  }
  // Pages hold 24 stages: stage 24 is on page 1 and stage 25 on page 2. One arrow tap is made at a
  // time, and later calls carry on from the new page.
  int wantedPage = (g_lastUnlockStageNumber - 1) / 24 + 1;
  const char* arrow = wantedPage > g_currentPage ? "image/ui_right.png" : "image/ui_left.png";
  if (Node* a = findFrontMost(layer, [&](Node* n) { return hasImage(n, arrow); })) tapButton(a);
}

void Autoplay::handleGame(SceneGame& game) {
  // The order of these checks matters: a gift, the start, the end, a pause and an open shop each
  // need their own touch, and steering is reached only when none of them applies.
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
    // Picks the dearest item the coins allow: 60 coins choose the gun, and fewer than 30 press the
    // close button.
    const char* want = g_coinCount >= 100  ? "image/itembuy_shield.png"
                       : g_coinCount >= 50 ? "image/itembuy_gun.png"
                       : g_coinCount >= 30 ? "image/itembuy_magnet.png"
                                           : "image/close.png";
    tapButton(findFrontMost(panel, [&](Node* n) { return hasImage(n, want); }));
    return;
  }
  steer(game);
}

// Tries target heights 8 units apart, simulates the swim to each over the lookahead and returns
// the cheapest. Things move left by the scroll speed each frame, and every frame of overlap
// changes the cost by the thing's weight. If no height fits between the margins, the present one
// is kept.
float Autoplay::chooseTargetY(SceneGame& game) const {
  Node* fish = game.fishSprite;
  const Rect fishBox = fish->getBoundingBox();
  const float fy = fish->getPositionY();
  const float halfH = fishBox.size.height / 2;
  // Only the front three quarters of the fish's box count as touching.
  const float frontMin = fishBox.origin.x + fishBox.size.width / 4;
  const float frontMax = fishBox.getMaxX();
  const float H = game.winSize.height;
  const float speed = float(game.scrollSpeed);
  const bool shielded = game.shieldTimer > 1;

  struct Thing {
    Rect r;
    float weight;  // > 0 wanted, < 0 avoided
    float rise;    // units per frame upwards (jellyfish)
  };
  Thing things[40];
  int n = 0;
  auto add = [&](int tag, float weight, bool deadly) {
    // Deadly units are added first, so a full array drops pickups before dangers. Each tag
    // contributes just the first child that carries it.
    if (n >= 40) return;
    Rect r;
    if (deadly) {
      if (!deadlyRect(game, tag, &r)) return;
    } else {
      Node* node = game.getChildByTag(tag);
      if (!node) return;
      r = node->getBoundingBox();
    }
    float rise = 0;
    if (tag == kTagJellyfish && game.getChildByTag(tag)->getPositionY() < H - 40) rise = 3;
    things[n++] = {r, weight, rise};
  };
  // With a weight of 0 a thing costs nothing and gets no safety margin, so a shielded fish swims
  // straight through.
  const float danger = shielded ? 0 : -1000;
  for (int tag : {kTagShark, kTagBarrierShark, kTagSharkCompanion, kTagJellyfish, kTagTree}) {
    add(tag, danger, true);
  }
  add(kTagCoin, 6, false);
  for (int tag = kTagShellFirst; tag <= kTagShellLast; ++tag) add(tag, 2, false);
  for (int tag : {kTagMagnetItem, kTagGunItem, kTagShieldItem}) add(tag, 10, false);
  add(kTagShrimp, 1, false);
  add(kTagBlowfish, shielded ? 0 : -4, false);
  add(kTagOctopus, shielded ? 0 : -8, false);

  float bestY = fy, bestCost = 1e30f;
  for (float target = halfH + 4; target <= H - halfH - 4; target += 8) {
    // A small charge for distance, 5 for 100 units, settles near ties in favour of staying close.
    float cost = std::fabs(target - fy) * 0.05f;
    float y = fy;
    for (int k = 1; k <= kLookaheadFrames; ++k) {
      // Half the 7-unit step is the dead band; without it the simulated fish would jump back and
      // forth over its target.
      if (std::fabs(target - y) > 3.5f) y += target > y ? 7 : -7;
      const float lo = y - halfH, hi = y + halfH;
      for (int i = 0; i < n; ++i) {
        const Thing& t = things[i];
        float dx = speed * k;
        if (t.r.getMaxX() - dx < frontMin || t.r.getMinX() - dx > frontMax) continue;
        float rise = t.rise * k;
        float margin = t.weight < 0 ? kSafetyMargin : 0;
        if (t.r.getMaxY() + rise + margin < lo || t.r.getMinY() + rise - margin > hi) continue;
        // Nearer meetings matter more: the far future may still be dodged.
        cost -= t.weight * (t.weight < 0 ? 1.0f : 0.3f) / (1.0f + k * 0.05f);
      }
    }
    if (cost < bestCost) {
      bestCost = cost;
      bestY = target;
    }
  }
  return bestY;
}

void Autoplay::steer(SceneGame& game) {
  // The fish is built with the scene and never replaced, so its pointer is always live.
  float target = chooseTargetY(game);
  float y = game.fishSprite->getPositionY();
  // A held finger raises the fish and a lifted one lets it sink. From height 300, a target of 304
  // presses, while 302 falls inside the band and alternates.
  if (target > y + 3.5f) {
    fingerDown();
  } else if (target < y - 3.5f) {
    fingerUp();
  } else if (fingerIsDown_) {
    fingerUp();  // hover: alternate around the target
  } else {
    fingerDown();
  }
}

}  // namespace tl
