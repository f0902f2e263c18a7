// Director: the fixed tick, scenes and transitions, drawing, and the frame pool.
#include "engine/core/director.h"

#include <algorithm>

#include "engine/core/action_manager.h"
#include "engine/core/backend.h"
#include "engine/core/draw_context.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/overlay.h"
#include "engine/core/scheduler.h"

namespace tl::engine {

namespace {
// Slack for rounding: summed float ticks can fall just short of the duration, and the slide would
// then last one tick longer.
constexpr float kTimeEpsilon = 1e-5f;
}  // namespace

// Divides by the stretch factor, then flips y. With a 2048 x 1280 frame over 1024 x 640, pixel
// (512, 320) becomes (256, 480). An axis with scale 0 is left undivided.
Vec2 View::frameToDesign(Vec2 pixel) const {
  Vec2 s = getScale();
  float x = s.x != 0 ? pixel.x / s.x : pixel.x;
  float y = s.y != 0 ? pixel.y / s.y : pixel.y;
  return {x, design_.height - y};
}

Director* Director::getInstance() {
  // Never destroyed: nodes freed during static destruction would otherwise find it gone.
  static Director* director = new Director();
  return director;
}

// Falls back to 1024 x 640 before a view is set and again after reset().
Size Director::getWinSize() const {
  return view_ ? view_->getDesignResolutionSize() : Size(1024, 640);
}

// --- frame loop ------------------------------------------------------------------------------

void Director::tick() {
  // Input queued while the loop is stopped stays in input_ until a later tick.
  if (!animating_) return;
  if (overlay_ != nullptr && overlay_->modal()) {
    // The game stands still under the overlay: no frame, no action, no callback of its own.
    std::deque<InputEvent> events;
    // Swapped out first, so events queued by the overlay's handlers wait for the next tick and do
    // not disturb this loop.
    events.swap(input_);
    for (const InputEvent& e : events) overlay_->input(e);
    return;
  }
  // Stopped and modal ticks return above, so neither counter advances for them.
  ++frames_;
  engineTime_ += interval_;
  float dt = float(interval_);
  if (tickStartHook_) tickStartHook_();

  if (!input_.empty()) {  // most ticks have none, and a deque allocates even when made empty
    std::deque<InputEvent> events;
    events.swap(input_);
    for (const InputEvent& e : events) {
      if (isInTransition()) continue;  // dropped, not delayed
      dispatch(e);
    }
  }
  ActionManager::getInstance().update(dt);
  Scheduler::getInstance().update(interval_);
  // Runs after input, actions and timers, so a replaceScene call from any of them takes effect in
  // this tick. Freeing comes last, so nodes retired by those callbacks stay valid until the
  // callbacks have returned.
  processSceneChange();
  freePendingNodes();
}

// --- scenes ----------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
  if (scene == nullptr) {
    log("runWithScene: null scene ignored");
    return;
  }
  if (scene == running_) return;
  if (incoming_ != nullptr) finishTransition();
  if (pending_ == scene) pending_ = nullptr;
  // running_ changes before the old scene's onExit, which therefore already sees the new scene as
  // the running one. The old scene is only pooled here, so its own callback may make this call.
  Scene* old = running_;
  running_ = scene;
  if (old != nullptr) {
    if (old->isRunning()) old->onExit();
    old->cleanup();
    retire(old);
  }
  scene->onEnter();
}

// Only records the request; processSceneChange carries it out. The last call in a tick wins, and
// asking for the same scene again just replaces the transition.
void Director::replaceScene(Scene* scene, Transition transition) {
  if (scene == nullptr) {
    log("replaceScene: null scene ignored");
    return;
  }
  if (pending_ != nullptr && pending_ != scene) {
    Scene* dropped = pending_;
    pending_ = nullptr;
    retire(dropped);
  }
  pending_ = scene;
  pendingTransition_ = transition;
}

// Advances the current slide before looking at a new request. A slide of 0.5 s at 1/60 s per tick
// ends on the 30th tick after the one that started it.
void Director::processSceneChange() {
  if (incoming_ != nullptr) {
    transitionElapsed_ += float(interval_);
    if (transitionElapsed_ >= transition_.duration - kTimeEpsilon) finishTransition();
  }
  if (pending_ == nullptr) return;
  Scene* next = pending_;
  Transition tr = pendingTransition_;
  // Cleared before any scene hook runs, so a replaceScene call made inside onEnter or onExit is
  // kept for a later change.
  pending_ = nullptr;
  // A change asked for during a slide waits for that slide to end.
  if (incoming_ != nullptr) finishTransition();
  if (next == running_) return;
  if (running_ == nullptr || tr.kind == Transition::Kind::None || tr.duration <= 0) {
    runWithScene(next);
    return;
  }
  // A touch held across the change would end on a scene that no longer sees it.
  std::vector<TouchClaim> claims;
  claims.swap(touchClaims_);
  touchId_ = -1;
  for (const TouchClaim& c : claims) {
    // The claim stores an index, which may be out of range if the node's listeners have changed
    // since. The callback is copied, so it can change that list while it runs. It receives a
    // default Touch, not the finger's last position.
    if (c.listener < c.node->touchListeners_.size()) {
      auto fn = c.node->touchListeners_[c.listener].onTouchCancelled;
      Touch t;
      if (fn) fn(&t);
    }
  }
  // From here both scenes are on stage: the old one gets its onExit only in finishTransition.
  incoming_ = next;
  transition_ = tr;
  transitionElapsed_ = 0;
  next->onEnter();
}

// The incoming scene had its onEnter when the slide began, so it is only promoted here.
void Director::finishTransition() {
  Scene* old = running_;
  running_ = incoming_;
  incoming_ = nullptr;
  transitionElapsed_ = 0;
  if (old != nullptr) {
    if (old->isRunning()) old->onExit();
    old->cleanup();
    retire(old);
  }
}

// Scenes have no parent, so freePendingNodes needs this test to spare those still in use.
bool Director::holdsScene(const Node* node) const {
  return node != nullptr && (node == running_ || node == incoming_ || node == pending_);
}

// --- drawing ---------------------------------------------------------------------------------

const DrawList& Director::buildDrawList() {
  drawList_.reset();
  DrawContext ctx(drawList_, renderer_);
  Affine identity;
  if (running_ != nullptr) running_->visit(ctx, identity);
  if (incoming_ != nullptr) {
    float p = transition_.duration > 0 ? transitionElapsed_ / transition_.duration : 1.0f;
    p = std::clamp(p, 0.0f, 1.0f);
    float side = transition_.kind == Transition::Kind::SlideInFromLeft ? -1.0f : 1.0f;
    Affine slide;
    // The incoming scene moves over a running scene that stands still. From the right, with width
    // 1024 and p = 0.25, tx is 768; from the left it is -768.
    slide.tx = side * getWinSize().width * (1.0f - p);
    incoming_->visit(ctx, slide);
  }
  if (overlay_ != nullptr) overlay_->paint(drawList_);
  return drawList_;
}

void Director::render() {
  buildDrawList();
  if (renderer_ != nullptr) renderer_->render(drawList_);
}

// --- memory ----------------------------------------------------------------------------------

void Director::addOrphan(Node* node) {
  // poolSlot_ is the node's index in pool_, or negative when it is not pooled. The test keeps a
  // node from being listed twice, and so from being deleted twice.
  if (node == nullptr || node->poolSlot_ >= 0) return;
  node->poolSlot_ = long(pool_.size());
  pool_.push_back(node);
}

void Director::retire(Node* node) {
  addOrphan(node);
}

// Drops the director's pointers to this node. The slot is nulled, not erased, because erasing
// would shift the indices stored in other nodes.
void Director::forgetNode(Node* node) {
  long slot = node->poolSlot_;
  if (slot >= 0 && size_t(slot) < pool_.size() && pool_[size_t(slot)] == node) {
    pool_[size_t(slot)] = nullptr;
  }
  node->poolSlot_ = -1;
  touchClaims_.erase(std::remove_if(touchClaims_.begin(), touchClaims_.end(),
                                    [node](const TouchClaim& c) { return c.node == node; }),
                     touchClaims_.end());
  if (running_ == node) running_ = nullptr;
  if (incoming_ == node) incoming_ = nullptr;
  if (pending_ == node) pending_ = nullptr;
}

void Director::freePendingNodes() {
  // Index loop: a destructor may create nodes, which join the pool and are handled here too.
  for (size_t i = 0; i < pool_.size(); ++i) {
    Node* n = pool_[i];
    if (n == nullptr) continue;
    // Slot and index are cleared before the delete, so forgetNode finds no entry to clear, and a
    // node that is kept can be pooled again later.
    pool_[i] = nullptr;
    n->poolSlot_ = -1;
    if (n->parent_ == nullptr && !holdsScene(n)) delete n;
  }
  pool_.clear();
}

void Director::reset() {
  overlay_ = nullptr;
  input_.clear();
  touchClaims_.clear();
  touchId_ = -1;
  Scene* scenes[] = {incoming_, running_, pending_};
  // Cleared before the scenes exit, so holdsScene no longer protects them and freePendingNodes can
  // delete them.
  incoming_ = running_ = pending_ = nullptr;
  for (Scene* s : scenes) {
    if (s == nullptr) continue;
    if (s->isRunning()) s->onExit();
    s->cleanup();
    retire(s);
  }
  freePendingNodes();
  ActionManager::getInstance().clear();
  Scheduler::getInstance().clear();
  view_.reset();
  interval_ = 1.0 / 60.0;
  animating_ = true;
  ended_ = false;
  frames_ = 0;
  engineTime_ = 0;
  pendingTransition_ = Transition::none();
  transition_ = Transition::none();
  transitionElapsed_ = 0;
  renderer_ = nullptr;
  drawList_.reset();
  tickStartHook_ = nullptr;
}

}  // namespace tl::engine
