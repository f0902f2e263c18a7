// Scene-graph node: position, anchor, size, scale, z-order, tag, colour; children, actions, timers.
//
// Ownership: a parent owns its children. A node made by a factory and never added to a parent is
// freed by the director at the end of the frame. A removed node is detached at once and freed at
// the end of the frame, so removing a node (or its parent) from inside its own callback is safe.
// Pointers that scenes keep to nodes are non-owning; follow one only after a tag lookup found it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/core/tag_index.h"

namespace tl::engine {

class Action;
class DrawContext;
struct Touch;
enum class KeyCode : int;

/// Scale-and-translate transform (the engine has no rotation): p' = (sx*x + tx, sy*y + ty).
struct Affine {
  float sx = 1, sy = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {sx * p.x + tx, sy * p.y + ty}; }
  Rect apply(const Rect& r) const;
  Affine then(const Affine& outer) const;  ///< this, followed by outer
  Affine inverse() const;
};

/// Single-touch listener. The first listener (front-most) whose began returns true claims the
/// touch and receives its moves and end; with swallowing on, no listener behind it sees it.
struct TouchListener {
  bool swallowTouches = true;
  std::function<bool(Touch*)> onTouchBegan;
  std::function<void(Touch*)> onTouchMoved;
  std::function<void(Touch*)> onTouchEnded;
  std::function<void(Touch*)> onTouchCancelled;
};

/// Key listener: every listener on the stage receives every key event.
struct KeyListener {
  std::function<void(KeyCode)> onKeyPressed;
  std::function<void(KeyCode)> onKeyReleased;
};

class Node {
 public:
  /// A plain node (container).
  static Node* create();
  virtual ~Node();

  /// Called once by factories; a false result makes the factory return nullptr.
  virtual bool init() { return true; }

  // --- geometry -----------------------------------------------------------------------------
  void setPosition(Vec2 p) { position_ = p; }
  void setPosition(float x, float y) { position_ = {x, y}; }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { position_.x = x; }
  void setPositionY(float y) { position_.y = y; }
  void setAnchorPoint(Vec2 a) { anchor_ = a; }
  Vec2 getAnchorPoint() const { return anchor_; }
  virtual void setContentSize(Size s) { contentSize_ = s; }
  Size getContentSize() const { return contentSize_; }
  void setScale(float s) { scaleX_ = scaleY_ = s; }
  void setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
  }
  void setScaleX(float s) { scaleX_ = s; }
  void setScaleY(float s) { scaleY_ = s; }
  /// The x scale (the uniform scale when both are equal).
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  /// Visible, and every ancestor visible too.
  bool isVisibleInTree() const;
  void setLocalZOrder(int z);
  int getLocalZOrder() const { return z_; }
  void setTag(int tag);
  int getTag() const { return tag_; }
  static constexpr int kInvalidTag = -1;
  virtual void setColor(Color3B c) { color_ = c; }
  Color3B getColor() const { return color_; }
  void setOpacity(uint8_t o) { opacity_ = o; }
  uint8_t getOpacity() const { return opacity_; }

  /// Box in the parent's coordinates from content size, anchor, scale and position.
  Rect getBoundingBox() const;
  /// Transform from this node's content coordinates to its parent's.
  virtual Affine nodeToParentTransform() const;
  /// Transform from this node's content coordinates to the scene's (world).
  Affine nodeToWorldTransform() const;
  Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }
  Vec2 convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverse().apply(world);
  }
  /// The content rectangle in world (scene) coordinates.
  Rect getBoundingBoxInWorld() const;

  // --- tree ---------------------------------------------------------------------------------
  void addChild(Node* child);
  void addChild(Node* child, int z);
  void addChild(Node* child, int z, int tag);
  /// First child (in drawing order) with the tag, or nullptr. Constant time.
  Node* getChildByTag(int tag) const {
    const TagIndex::Run* run = childTags_.find(tag);
    return run != nullptr ? run->first : nullptr;
  }
  /// Children in drawing order: by z, then by insertion.
  const std::vector<Node*>& getChildren() const { return children_; }
  size_t getChildrenCount() const { return children_.size(); }
  Node* getParent() const { return parent_; }
  /// Detaches the child (freed at the end of the frame). cleanup stops its actions and timers.
  void removeChild(Node* child, bool cleanup = true);
  /// Removes the first child with the tag; nothing happens if there is none.
  void removeChildByTag(int tag, bool cleanup = true);
  void removeAllChildren() { removeAllChildrenWithCleanup(true); }
  void removeAllChildrenWithCleanup(bool cleanup);
  void removeFromParent() { removeFromParentAndCleanup(true); }
  void removeFromParentAndCleanup(bool cleanup);

  /// On the stage (part of a running scene).
  bool isRunning() const { return running_; }
  /// The node and its subtree join the stage (engine callback; overrides call the base first).
  virtual void onEnter();
  /// The node and its subtree leave the stage (overrides call the base last).
  virtual void onExit();
  /// Stops actions and timers of the node and its subtree.
  virtual void cleanup();

  // --- actions (time-based; run only while on the stage) ------------------------------------
  /// Takes ownership of the action and starts it on this node.
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  int getNumberOfRunningActions() const;

  // --- timers (run only while on the stage) -------------------------------------------------
  /// Calls fn with the seconds elapsed since its previous call, every `interval` seconds (an
  /// interval shorter than a frame runs every frame). A second schedule with the same key
  /// replaces the first.
  void schedule(std::function<void(float)> fn, float interval, const std::string& key);
  /// Calls update(dt) every frame.
  void scheduleUpdate();
  virtual void update(float dt) { (void)dt; }
  void unschedule(const std::string& key);
  void unscheduleUpdate() { unschedule(kUpdateKey); }
  void unscheduleAllCallbacks();
  bool isScheduled(const std::string& key) const;
  static constexpr const char* kUpdateKey = "update";

  // --- input --------------------------------------------------------------------------------
  /// Adds a listener that lives as long as the node; active while the node is on the stage and
  /// visible in the tree. Front-most nodes (drawn last) come first.
  void addTouchListener(TouchListener listener);
  void addKeyListener(KeyListener listener);
  const std::vector<TouchListener>& touchListeners() const { return touchListeners_; }
  const std::vector<KeyListener>& keyListeners() const { return keyListeners_; }

  // --- drawing ------------------------------------------------------------------------------
  /// Appends this node's own drawing (not its children's) to the frame.
  virtual void draw(DrawContext& ctx, const Affine& world) const {
    (void)ctx;
    (void)world;
  }
  /// Draws the node and its subtree: children with z < 0, then itself, then the others.
  virtual void visit(DrawContext& ctx, const Affine& parentWorld) const;

  /// Class name for dumps ("Node", "Sprite", "Label", "Menu"...).
  virtual const char* typeName() const { return "Node"; }

  /// A plain number or flag of the node's own state, for dumps and scripted checks.
  struct Field {
    const char* name;
    double value;
    bool isFlag;
  };
  /// Scenes list their plain fields here (score, isGameOver...); plain nodes list nothing.
  virtual void describeFields(std::vector<Field>& out) const { (void)out; }

 protected:
  Node();
  /// Registers a freshly made node with the director's frame pool (freed if never added).
  template <class T>
  static T* finishCreate(T* node) {
    if (!node->init()) {
      delete node;
      return nullptr;
    }
    registerOrphan(node);
    return node;
  }
  template <class T>
  friend T* makeNode(T* node);
  static void registerOrphan(Node* node);
  /// Called just before a child is detached (holders that keep per-child data drop it here).
  virtual void childWillDetach(Node* child) { (void)child; }

  Vec2 position_;
  Vec2 anchor_;
  Size contentSize_;
  float scaleX_ = 1, scaleY_ = 1;
  bool visible_ = true;
  bool running_ = false;
  int z_ = 0;
  int tag_ = kInvalidTag;
  uint64_t arrival_ = 0;
  Color3B color_;
  uint8_t opacity_ = 255;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;  // owned, always in drawing order
  TagIndex childTags_;           // tag -> the first and last child with it
  // This node's neighbours, in drawing order, among its parent's children with the same tag.
  Node* sameTagPrev_ = nullptr;
  Node* sameTagNext_ = nullptr;
  std::vector<TouchListener> touchListeners_;
  std::vector<KeyListener> keyListeners_;
  int actionCount_ = 0;  // entries this node has in the action manager
  int timerCount_ = 0;   // entries this node has in the scheduler
  long poolSlot_ = -1;   // index in the director's frame pool, -1 when not pooled

 private:
  static bool drawsBefore(const Node* a, const Node* b);  // by z, then by arrival
  void insertChild(Node* child);  // into children_ and the tag index, in drawing order
  void eraseChild(Node* child);
  void indexChild(Node* child);
  void unindexChild(Node* child);

  friend class ActionManager;
  friend class Scheduler;
  friend class Director;
};

/// Runs init() and registers the node with the frame pool; nullptr (and the node deleted) when
/// init fails. Subclass factories use this: `return makeNode(new MyLayer());`.
template <class T>
T* makeNode(T* node) {
  return Node::finishCreate(node);
}

}  // namespace tl::engine
