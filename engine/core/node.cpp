// Node: transforms, the child tree, stage entry and exit, and drawing order.
#include "engine/core/node.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/action_manager.h"
#include "engine/core/director.h"
#include "engine/core/draw_context.h"
#include "engine/core/log.h"
#include "engine/core/scheduler.h"

namespace tl::engine {

namespace {
// Shared by all parents and only ever incremented, so no two added children hold the same number
// and siblings of equal z still have one definite order.
uint64_t gArrivalCounter = 0;
}  // namespace

// --- Affine ------------------------------------------------------------------------------------

Rect Affine::apply(const Rect& r) const {
  Vec2 a = apply(r.origin);
  Vec2 b = apply(Vec2(r.getMaxX(), r.getMaxY()));
  // A negative scale swaps the corners, so they are sorted again: with sx = -1 and tx = 10, the
  // span 2..5 maps to 8 and 5 and comes out as x 5, width 3.
  float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  float y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  return {x0, y0, x1 - x0, y1 - y0};
}

Affine Affine::then(const Affine& outer) const {
  // The outer scale also applies to the inner offset. Scale 2, offset 3 followed by scale 10,
  // offset 1 gives scale 20, offset 31: x = 1 goes to 5 and then 51, and 20 + 31 is 51 too.
  return {outer.sx * sx, outer.sy * sy, outer.sx * tx + outer.tx, outer.sy * ty + outer.ty};
}

Affine Affine::inverse() const {
  // A zero scale has no inverse; using 0 avoids the division and sends every coordinate on that
  // axis to 0.
  float ix = sx != 0 ? 1.0f / sx : 0.0f;
  float iy = sy != 0 ? 1.0f / sy : 0.0f;
  return {ix, iy, -tx * ix, -ty * iy};
}

// --- life --------------------------------------------------------------------------------------

Node::Node() = default;

Node* Node::create() {
  return makeNode(new Node());
}

Node::~Node() {
  Director::getInstance()->forgetNode(this);
  if (actionCount_ > 0) ActionManager::getInstance().removeAllForTarget(this);
  if (timerCount_ > 0) Scheduler::getInstance().unscheduleAll(this);
  std::vector<Node*> kids;
  // The list is emptied and each parent_ cleared before the deletes, so a child's destructor can't
  // reach back into a half-destroyed parent. Deleting the children this way calls neither onExit
  // nor cleanup; each destructor drops its own actions and timers.
  kids.swap(children_);
  for (Node* c : kids) {
    c->parent_ = nullptr;
    delete c;
  }
}

void Node::registerOrphan(Node* node) {
  Director::getInstance()->addOrphan(node);
}

// --- geometry ----------------------------------------------------------------------------------

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n != nullptr; n = n->parent_) {
    if (!n->visible_) return false;
  }
  return true;
}

void Node::setLocalZOrder(int z) {
  if (z_ == z) return;
  if (parent_ == nullptr) {
    z_ = z;
    return;
  }
  Node* parent = parent_;
  // Erasing searches by the current z, so it must come before the change. arrival_ is kept: if A
  // was added before B at z 0, moving A to 5 and back to 0 puts it before B again.
  parent->eraseChild(this);
  z_ = z;
  parent->insertChild(this);
}

void Node::setTag(int tag) {
  if (tag_ == tag) return;
  // The run is looked up by the child's current tag, so it has to leave the old run before tag_
  // changes.
  if (parent_ != nullptr) parent_->unindexChild(this);
  tag_ = tag;
  if (parent_ != nullptr) parent_->indexChild(this);
}

Affine Node::nodeToParentTransform() const {
  Affine a;
  a.sx = scaleX_;
  a.sy = scaleY_;
  // Places the scaled anchor point on position_. With width 100, anchor 0.5, scale 2 and position
  // 300, tx is 200, so the content spans 200..400 and its middle lands on 300.
  a.tx = position_.x - anchor_.x * contentSize_.width * scaleX_;
  a.ty = position_.y - anchor_.y * contentSize_.height * scaleY_;
  return a;
}

Affine Node::nodeToWorldTransform() const {
  Affine t = nodeToParentTransform();
  // Works outwards from the node, so each ancestor's transform is applied after those nested
  // inside it.
  for (const Node* p = parent_; p != nullptr; p = p->parent_)
    t = t.then(p->nodeToParentTransform());
  return t;
}

Rect Node::getBoundingBox() const {
  return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

Rect Node::getBoundingBoxInWorld() const {
  return nodeToWorldTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- tree --------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
  if (child != nullptr) addChild(child, child->z_, child->tag_);
}

void Node::addChild(Node* child, int z) {
  if (child != nullptr) addChild(child, z, child->tag_);
}

void Node::addChild(Node* child, int z, int tag) {
  if (child == nullptr) {
    log("addChild: null child ignored");
    return;
  }
  if (child->parent_ != nullptr || child == this) {
    log("addChild: node already has a parent; ignored");
    return;
  }
  // The test above covers child == this, so the walk starts at the parent. A cycle would make the
  // loops that follow parent_ run forever.
  for (const Node* p = parent_; p != nullptr; p = p->parent_) {
    if (p == child) {
      log("addChild: a node cannot become its own descendant; ignored");
      return;
    }
  }
  child->parent_ = this;
  child->z_ = z;
  child->tag_ = tag;
  // A fresh number on each add puts a node that was removed and added again after its siblings of
  // the same z.
  child->arrival_ = ++gArrivalCounter;
  insertChild(child);
  // Entering comes last, so an onEnter override already finds the child linked, ordered and
  // reachable by tag.
  if (running_) child->onEnter();
}

bool Node::drawsBefore(const Node* a, const Node* b) {
  return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
}

void Node::insertChild(Node* child) {
  // A new child usually goes last (the newest of the highest z): no search, no move.
  if (children_.empty() || !drawsBefore(child, children_.back())) {
    children_.push_back(child);
  } else {
    children_.insert(std::upper_bound(children_.begin(), children_.end(), child, drawsBefore),
                     child);
  }
  indexChild(child);
}

void Node::eraseChild(Node* child) {
  unindexChild(child);
  // The binary search relies on z_ and arrival_ being unchanged since insertion; unique arrivals
  // mean it can stop only at this child's own place.
  auto it = std::lower_bound(children_.begin(), children_.end(), child, drawsBefore);
  if (it != children_.end() && *it == child) children_.erase(it);
}

void Node::indexChild(Node* child) {
  // The same-tag children form a linked list in drawing order. Adding z 3 to a run holding z 0 and
  // z 5 steps back past 5 and links between them; a null neighbour means the child becomes the
  // run's first or last.
  TagIndex::Run& run = childTags_.findOrAdd(child->tag_);
  // Walk back from the last of the tag: a new child is normally the last one already.
  Node* prev = run.last;
  while (prev != nullptr && drawsBefore(child, prev)) prev = prev->sameTagPrev_;
  Node* next = prev != nullptr ? prev->sameTagNext_ : run.first;
  child->sameTagPrev_ = prev;
  child->sameTagNext_ = next;
  (prev != nullptr ? prev->sameTagNext_ : run.first) = child;
  (next != nullptr ? next->sameTagPrev_ : run.last) = child;
}

void Node::unindexChild(Node* child) {
  TagIndex::Run* run = childTags_.find(child->tag_);
  if (run == nullptr) return;
  Node* prev = child->sameTagPrev_;
  Node* next = child->sameTagNext_;
  (prev != nullptr ? prev->sameTagNext_ : run->first) = next;
  (next != nullptr ? next->sameTagPrev_ : run->last) = prev;
  child->sameTagPrev_ = child->sameTagNext_ = nullptr;
  // An emptied run is dropped from the index, so getChildByTag finds no run and returns nullptr.
  if (run->first == nullptr) childTags_.erase(child->tag_);
}

void Node::removeChild(Node* child, bool cleanupToo) {
  if (child == nullptr || child->parent_ != this) return;
  // onExit and cleanup run while the child is still attached, so overrides can still use getParent
  // and the siblings.
  if (child->running_) child->onExit();
  if (cleanupToo) child->cleanup();
  // onExit overrides may already have moved the child elsewhere.
  if (child->parent_ != this) return;
  // The hook comes before the erase, so an override still sees the child in children_ with its tag
  // and parent intact.
  childWillDetach(child);
  eraseChild(child);
  child->parent_ = nullptr;
  // Retired even when cleanupToo is false, since the parent no longer owns it.
  Director::getInstance()->retire(child);
}

void Node::removeChildByTag(int tag, bool cleanupToo) {
  Node* c = getChildByTag(tag);
  if (c != nullptr) removeChild(c, cleanupToo);
}

void Node::removeAllChildrenWithCleanup(bool cleanupToo) {
  // Iterates over a copy because each removal edits children_. A child that a callback has already
  // detached fails removeChild's parent test and is skipped.
  std::vector<Node*> kids = getChildren();
  for (Node* c : kids) removeChild(c, cleanupToo);
}

void Node::removeFromParentAndCleanup(bool cleanupToo) {
  if (parent_ != nullptr) parent_->removeChild(this, cleanupToo);
}

void Node::onEnter() {
  // Set before the children enter, so a child added during the loop enters through addChild. The
  // copied list and the two tests below then keep moved children out and stop any child from
  // entering twice.
  running_ = true;
  std::vector<Node*> kids = getChildren();
  for (Node* c : kids) {
    if (c->parent_ == this && !c->running_) c->onEnter();
  }
}

void Node::onExit() {
  std::vector<Node*> kids = getChildren();
  for (Node* c : kids) {
    if (c->parent_ == this && c->running_) c->onExit();
  }
  // Cleared only after the subtree has left, so children still see a running parent in their own
  // onExit.
  running_ = false;
}

void Node::cleanup() {
  stopAllActions();
  unscheduleAllCallbacks();
  std::vector<Node*> kids = getChildren();
  for (Node* c : kids) {
    if (c->parent_ == this) c->cleanup();
  }
}

// --- actions -----------------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (action == nullptr) return nullptr;
  ActionManager::getInstance().add(action, this);
  return action;
}

void Node::stopAllActions() {
  // The count lets a node without actions skip the manager altogether; the timer methods use
  // timerCount_ in the same way.
  if (actionCount_ > 0) ActionManager::getInstance().removeAllForTarget(this);
}

void Node::stopAction(Action* action) {
  if (action != nullptr && actionCount_ > 0) ActionManager::getInstance().remove(action);
}

int Node::getNumberOfRunningActions() const {
  return actionCount_ > 0 ? ActionManager::getInstance().countForTarget(this) : 0;
}

// --- timers ------------------------------------------------------------------------------------

void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
  Scheduler::getInstance().schedule(this, std::move(fn), interval, key,
                                    Director::getInstance()->getAnimationInterval());
}

void Node::scheduleUpdate() {
  // Shares its key with unscheduleUpdate, and interval 0 means every frame. The lambda holds a
  // bare this, which is why the destructor unschedules the node's timers.
  schedule([this](float dt) { update(dt); }, 0, kUpdateKey);
}

void Node::unschedule(const std::string& key) {
  if (timerCount_ > 0) Scheduler::getInstance().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
  if (timerCount_ > 0) Scheduler::getInstance().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
  return timerCount_ > 0 && Scheduler::getInstance().isScheduled(this, key);
}

// --- input -------------------------------------------------------------------------------------

void Node::addTouchListener(TouchListener listener) {
  touchListeners_.push_back(std::move(listener));
}

void Node::addKeyListener(KeyListener listener) {
  keyListeners_.push_back(std::move(listener));
}

// --- drawing -----------------------------------------------------------------------------------

void Node::visit(DrawContext& ctx, const Affine& parentWorld) const {
  if (!visible_) return;
  Affine world = nodeToParentTransform().then(parentWorld);
  float savedOpacity = ctx.opacity;
  // Opacity multiplies down the tree: a node at 51 (0.2) under an inherited 0.5 draws at 0.1. The
  // saved value is restored at the end so that siblings don't inherit it.
  ctx.opacity *= opacity_ / 255.0f;
  size_t i = 0;
  // The children are sorted by z, so those below 0 form a prefix; i carries on from there after
  // the node's own drawing.
  for (; i < children_.size() && children_[i]->z_ < 0; ++i) children_[i]->visit(ctx, world);
  draw(ctx, world);
  for (; i < children_.size(); ++i) children_[i]->visit(ctx, world);
  ctx.opacity = savedOpacity;
}

}  // namespace tl::engine
