// Autoplay: the finger, button taps, and what each frame looks at. Which button each screen
// gets is in menu_choices.cpp, the steering plan in finger_plan.cpp.
#include "autoplay/autoplay.h"

#include "engine/core/engine.h"
#include "scenes/game/scene_game.h"

namespace tl {

using engine::Director;
using engine::Node;
using engine::Rect;

namespace {

constexpr int kButtonCooldownFrames = 20;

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

}  // namespace

void Autoplay::setEnabled(bool on) {
  enabled_ = on;
  if (on) return;
  fingerUp();
  // A button tap still held would otherwise stay down with no end when a player takes over.
  if (tapPending_) {
    Director::getInstance()->pushTouchEnded(0, tapPoint_);
    tapPending_ = false;
  }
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

bool Autoplay::tapButton(Node* node) {
  engine::MenuItem* item = itemOf(node);
  if (!item || !item->isVisibleInTree() || cooldown_ > 0 || tapPending_) return false;
  fingerUp();
  Rect r = item->getBoundingBoxInWorld();
  tapPoint_ = {r.getMidX(), r.getMidY()};
  Director::getInstance()->pushTouchBegan(0, tapPoint_);
  tapPending_ = true;
  cooldown_ = kButtonCooldownFrames;
  return true;
}

void Autoplay::beforeTick() {
  if (!enabled_) return;
  if (!steeredLastTick_) plan_.forget();
  steeredLastTick_ = false;
  Director* director = Director::getInstance();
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

bool Autoplay::planFingerDown(SceneGame& game) {
  const autoplay::FishView fish = autoplay::viewFish(game);
  autoplay::CourseUnits units;
  autoplay::collectUnits(game, &units);
  const uint64_t key = autoplay::courseKey(game, units.seen);
  bool down = false;
  if (plan_.follow(key, fish.y0, &down)) return down;
  return plan_.make(fish, game.scrollSpeed, game.scoreTickCounter, units, key);
}

void Autoplay::steer(SceneGame& game) {
  steeredLastTick_ = true;
  // The fish is built with the scene and never replaced, so its pointer is always live.
  if (planFingerDown(game)) {
    fingerDown();
  } else {
    fingerUp();
  }
}

}  // namespace tl
