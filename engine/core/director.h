// Scene manager: the design screen, the fixed-tick frame loop, running and replacing scenes,
// input queues, and the frame pool that frees unowned and removed nodes at a safe point.
//
// One tick, in order: the tick-start hook runs; queued input is dispatched (dropped during a
// transition); actions step; timers fire; a requested scene change starts or a transition
// advances; nodes that no parent owns are freed. Nothing runs while the frame loop is stopped.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/draw_list.h"
#include "engine/core/event.h"
#include "engine/core/geometry.h"

namespace tl::engine {

class Node;
class Scene;
class RenderBackend;
class Overlay;

enum class ResolutionPolicy { ExactFit };

/// The view: the window the design screen is stretched into.
class View {
 public:
  explicit View(std::string name) : name_(std::move(name)) {}
  const std::string& getName() const { return name_; }
  /// Physical size in pixels (the window).
  void setFrameSize(float w, float h) { frame_ = {w, h}; }
  Size getFrameSize() const { return frame_; }
  void setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    design_ = {w, h};
    policy_ = policy;
  }
  Size getDesignResolutionSize() const { return design_; }
  /// Exact fit: independent x and y factors from design to frame.
  Vec2 getScale() const {
    return {design_.width > 0 ? frame_.width / design_.width : 1,
            design_.height > 0 ? frame_.height / design_.height : 1};
  }
  /// Window pixel (origin top left, y down) to design point (origin bottom left, y up).
  Vec2 frameToDesign(Vec2 pixel) const;

 private:
  std::string name_;
  Size frame_{1024, 640};
  Size design_{1024, 640};
  ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
};

struct Transition {
  enum class Kind { None, SlideInFromRight, SlideInFromLeft };
  Kind kind = Kind::None;
  float duration = 0;
  static Transition none() { return {}; }
  static Transition slideInFromRight(float seconds) { return {Kind::SlideInFromRight, seconds}; }
  static Transition slideInFromLeft(float seconds) { return {Kind::SlideInFromLeft, seconds}; }
};

class Director {
 public:
  static Director* getInstance();

  // --- view and design screen ---------------------------------------------------------------
  /// The window the design screen is shown in (nullptr until the platform sets one).
  View* getView() const { return view_.get(); }
  void setView(std::unique_ptr<View> view) { view_ = std::move(view); }
  /// The design size (1024 x 640 once set), whatever the window.
  Size getWinSize() const;
  /// With exact fit the whole design screen is visible.
  Size getVisibleSize() const { return getWinSize(); }
  Vec2 getVisibleOrigin() const { return {0, 0}; }

  // --- frame loop ---------------------------------------------------------------------------
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double getAnimationInterval() const { return interval_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }
  /// Asks the program to end (the platform loop exits after this tick).
  void end() { ended_ = true; }
  bool isEnded() const { return ended_; }
  /// One frame of exactly the animation interval; does nothing while the loop is stopped.
  void tick();
  /// Runs first in every tick, before queued input is dispatched (the game runs the work that
  /// reached it from other threads there); empty: none. Cleared by reset().
  void setTickStartHook(std::function<void()> hook) { tickStartHook_ = std::move(hook); }
  /// Ticks run so far.
  uint64_t getTotalFrames() const { return frames_; }
  /// Engine time in seconds (ticks x interval).
  double getEngineTime() const { return engineTime_; }

  // --- scenes -------------------------------------------------------------------------------
  /// Makes the scene the running one at once (enters the stage now).
  void runWithScene(Scene* scene);
  /// Replaces the running scene at the end of this tick. With a slide, the new scene enters
  /// the stage first and the old one leaves (and is destroyed) when the slide is over.
  void replaceScene(Scene* scene, Transition transition = Transition::none());
  Scene* getRunningScene() const { return running_; }
  /// The scene sliding in, during a transition.
  Scene* getIncomingScene() const { return incoming_; }
  bool isInTransition() const { return incoming_ != nullptr; }

  // --- input (queued; dispatched at the start of the next tick) -----------------------------
  struct InputEvent {
    enum class Kind {
      TouchBegan,
      TouchMoved,
      TouchEnded,
      TouchCancelled,
      KeyPressed,
      KeyReleased
    } kind;
    int id;
    Vec2 point;
    KeyCode key;
  };
  /// Sees every input event as it is queued, whoever queued it (session recorders); empty: none.
  void setInputObserver(std::function<void(const InputEvent&)> observer) {
    inputObserver_ = std::move(observer);
  }
  void pushTouchBegan(int id, Vec2 designPoint);
  void pushTouchMoved(int id, Vec2 designPoint);
  void pushTouchEnded(int id, Vec2 designPoint);
  void pushTouchCancelled(int id, Vec2 designPoint);
  void pushKeyPressed(KeyCode code);
  void pushKeyReleased(KeyCode code);

  // --- drawing ------------------------------------------------------------------------------
  void setRenderBackend(RenderBackend* backend) { renderer_ = backend; }  ///< not owned
  RenderBackend* getRenderBackend() const { return renderer_; }
  /// Colour of the screen behind every scene (black unless set).
  void setClearColor(Color4B color) { drawList_.clear = color; }
  Color4B getClearColor() const { return drawList_.clear; }
  /// Flattens the running scene (and a sliding one) into the draw list.
  const DrawList& buildDrawList();
  /// buildDrawList, then the backend draws it.
  void render();
  const DrawList& lastDrawList() const { return drawList_; }
  /// What the platform draws over every scene; while it is modal it takes the queued input and
  /// nothing else ticks (not owned; nullptr: none). Cleared by reset().
  void setOverlay(Overlay* overlay) { overlay_ = overlay; }
  Overlay* getOverlay() const { return overlay_; }

  // --- memory -------------------------------------------------------------------------------
  /// A node made but not yet added anywhere; freed at the end of the tick unless adopted.
  void addOrphan(Node* node);
  /// A node just detached from its parent; freed at the end of the tick unless re-added.
  void retire(Node* node);
  /// Frees orphans and retired nodes now (called at the end of every tick).
  void freePendingNodes();
  /// Destroys every scene and node, clears the input queue, restores defaults (tests).
  void reset();

 private:
  Director() = default;
  void queueInput(const InputEvent& e);
  void dispatch(const InputEvent& e);
  void dispatchKey(const InputEvent& e);
  void dispatchTouchBegan(const InputEvent& e);
  /// Moves, ends and cancels go to the listeners that claimed the touch as it began.
  void dispatchTouchToClaims(const InputEvent& e);
  void processSceneChange();
  void finishTransition();
  std::unique_ptr<View> view_;
  double interval_ = 1.0 / 60.0;
  bool animating_ = true;
  bool ended_ = false;
  uint64_t frames_ = 0;
  double engineTime_ = 0;
  Scene* running_ = nullptr;   // owned
  Scene* incoming_ = nullptr;  // owned, during a transition
  Scene* pending_ = nullptr;   // owned, until the end of the tick
  Transition pendingTransition_;
  Transition transition_;
  float transitionElapsed_ = 0;
  std::deque<InputEvent> input_;
  std::function<void(const InputEvent&)> inputObserver_;
  std::function<void()> tickStartHook_;
  Overlay* overlay_ = nullptr;
  RenderBackend* renderer_ = nullptr;
  DrawList drawList_;
  // Orphans and retired nodes; a slot is nulled when its node is freed some other way.
  std::vector<Node*> pool_;
  // Listeners that claimed the current touch (a non-swallowing claim lets others claim too).
  struct TouchClaim {
    Node* node;
    size_t listener;
  };
  std::vector<TouchClaim> touchClaims_;
  int touchId_ = -1;
  Vec2 touchStart_;
  void forgetNode(Node* node);
  bool holdsScene(const Node* node) const;
  void collectTouchTargets(Node* node, std::vector<TouchClaim>* out) const;
  void collectKeyTargets(Node* node, std::vector<TouchClaim>* out) const;
  friend class Node;
};

}  // namespace tl::engine
