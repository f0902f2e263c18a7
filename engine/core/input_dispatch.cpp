// Input: queued events are handed to listeners at the start of a tick, front-most first.
#include "engine/core/director.h"
#include "engine/core/front_most.h"
#include "engine/core/layer.h"
#include "engine/core/node.h"

namespace tl::engine {

// Nothing reaches a listener here. The observer, if set, sees the event at once, after it has
// joined the queue.
void Director::queueInput(const InputEvent& e) {
  input_.push_back(e);
  if (inputObserver_) inputObserver_(e);
}

void Director::pushTouchBegan(int id, Vec2 p) {
  queueInput({InputEvent::Kind::TouchBegan, id, p, KeyCode::None});
}
void Director::pushTouchMoved(int id, Vec2 p) {
  queueInput({InputEvent::Kind::TouchMoved, id, p, KeyCode::None});
}
void Director::pushTouchEnded(int id, Vec2 p) {
  queueInput({InputEvent::Kind::TouchEnded, id, p, KeyCode::None});
}
void Director::pushTouchCancelled(int id, Vec2 p) {
  queueInput({InputEvent::Kind::TouchCancelled, id, p, KeyCode::None});
}
void Director::pushKeyPressed(KeyCode code) {
  queueInput({InputEvent::Kind::KeyPressed, 0, {}, code});
}
void Director::pushKeyReleased(KeyCode code) {
  queueInput({InputEvent::Kind::KeyReleased, 0, {}, code});
}

// Front-most first, the same walk everything that looks for the node in front uses.
void Director::collectTouchTargets(Node* root, std::vector<TouchClaim>* out) const {
  // Returning false keeps the walk going, so it gathers the listeners of every visible node. A
  // target is a node and a listener index, not a pointer to the listener, because the list may
  // grow while handlers run.
  findFrontToBack(root, [out](Node* node) {
    for (size_t l = 0; l < node->touchListeners().size(); ++l) out->push_back({node, l});
    return false;
  });
}

// Unlike touches, keys go to a parent before its children, in child order, and hidden nodes are
// included.
void Director::collectKeyTargets(Node* node, std::vector<TouchClaim>* out) const {
  for (size_t l = 0; l < node->keyListeners_.size(); ++l) out->push_back({node, l});
  for (Node* c : node->getChildren()) collectKeyTargets(c, out);
}

void Director::dispatch(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (e.kind == K::KeyPressed || e.kind == K::KeyReleased) {
    dispatchKey(e);
  } else if (e.kind == K::TouchBegan) {
    dispatchTouchBegan(e);
  } else {
    dispatchTouchToClaims(e);
  }
}

void Director::dispatchKey(const InputEvent& e) {
  if (running_ == nullptr) return;
  std::vector<TouchClaim> targets;
  collectKeyTargets(running_, &targets);
  for (const TouchClaim& c : targets) {
    // The targets were gathered before any handler ran, and an earlier handler may since have
    // stopped this node or shortened its listener list.
    if (!c.node->running_ || c.listener >= c.node->keyListeners_.size()) continue;
    const KeyListener& l = c.node->keyListeners_[c.listener];
    // Copied: a handler may add listeners to its own node.
    auto fn = e.kind == InputEvent::Kind::KeyPressed ? l.onKeyPressed : l.onKeyReleased;
    if (fn) fn(e.key);
  }
}

void Director::dispatchTouchBegan(const InputEvent& e) {
  // One touch is followed at a time. A new one replaces the claims and id of the last, so if touch
  // 2 begins while touch 1 is down, later events of touch 1 are ignored.
  touchClaims_.clear();
  touchId_ = e.id;
  touchStart_ = e.point;
  if (running_ == nullptr) return;
  Touch touch;
  touch.id = e.id;
  touch.location = touch.startLocation = e.point;
  std::vector<TouchClaim> targets;
  collectTouchTargets(running_, &targets);
  for (const TouchClaim& c : targets) {
    Node* n = c.node;
    // Visibility is checked again because an earlier handler for this same touch may have hidden
    // the node or one of its parents.
    if (!n->running_ || !n->isVisibleInTree() || c.listener >= n->touchListeners_.size()) {
      continue;
    }
    // The handler and the swallow flag are both copied before the call, since the handler may
    // change its node's listener list and leave a reference into it dangling.
    auto began = n->touchListeners_[c.listener].onTouchBegan;
    bool swallow = n->touchListeners_[c.listener].swallowTouches;
    // Only a listener that returns true claims the touch and gets its later events. Swallowing
    // takes effect only with a claim, so a listener that declines lets the touch through to nodes
    // behind it.
    if (began && began(&touch)) {
      touchClaims_.push_back(c);
      if (swallow) break;
    }
  }
}

void Director::dispatchTouchToClaims(const InputEvent& e) {
  using K = InputEvent::Kind;
  if (e.id != touchId_) return;
  Touch touch;
  touch.id = e.id;
  touch.location = e.point;
  touch.startLocation = touchStart_;
  // Handlers run over a copy, and an end or cancel clears the shared state before calling them.
  // What a handler does to the claims therefore cannot disturb this loop, and a repeated end for
  // the same id finds no claims.
  std::vector<TouchClaim> claims = touchClaims_;
  if (e.kind != K::TouchMoved) {
    touchClaims_.clear();
    touchId_ = -1;
  }
  for (const TouchClaim& c : claims) {
    Node* n = c.node;
    // Visibility is not checked here: a node hidden after it claimed the touch still gets the
    // moves and the end, so it can finish what it began.
    if (!n->running_ || c.listener >= n->touchListeners_.size()) continue;
    const TouchListener& l = n->touchListeners_[c.listener];
    std::function<void(Touch*)> fn = e.kind == K::TouchMoved   ? l.onTouchMoved
                                     : e.kind == K::TouchEnded ? l.onTouchEnded
                                                               : l.onTouchCancelled;
    if (fn) fn(&touch);
  }
}

}  // namespace tl::engine
