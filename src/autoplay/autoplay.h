// Autoplay: plays the game through the same input path as a finger (the director's touch
// queue), for demos, soak tests and benchmarks. It steers the fish away from what kills, toward
// coins, shells and items, and uses the buttons of the menus and end screens.
#pragma once

#include "autoplay/finger_plan.h"
#include "engine/core/geometry.h"

namespace tl::engine {
class Node;
}

namespace tl {

class SceneGame;

class Autoplay {
 public:
  /// Looks at the running scene and queues this frame's input. Call once before each tick.
  void beforeTick();
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  /// Where the steering finger goes down: an empty spot of the course, clear of every button.
  static constexpr engine::Vec2 kFingerSpot{96, 64};

 private:
  void steer(SceneGame& game);
  /// Whether the finger should be down this frame: the first move of the best finger plan.
  bool planFingerDown(SceneGame& game);
  void fingerDown();
  void fingerUp();
  /// Queues a tap on a button (a menu or its item); false when there is none to tap.
  bool tapButton(engine::Node* node);
  /// The buttons of the run scene's screens, and steering while the run runs.
  void handleGame(SceneGame& game);
  void handleMenus(engine::Node* layer);

  bool enabled_ = false;
  bool fingerIsDown_ = false;
  bool tapPending_ = false;  // a tap's touch is down; it ends next frame
  engine::Vec2 tapPoint_;
  int cooldown_ = 0;  // frames to wait before the next button tap (scene changes, buttons)

  autoplay::FingerPlan plan_;
  bool steeredLastTick_ = false;
};

}  // namespace tl
