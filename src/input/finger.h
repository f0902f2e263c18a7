// The one finger the game is played with, as both programs hand it to the engine: the mouse, a
// touch or the hold keys (Space, Up) hold it, one at a time; the back key beside it. The hold
// keys put the finger on an empty spot of the course and lift it when the last of them is let
// go. A press of the player's while autoplay plays stops autoplay first, so the two never fight
// over the finger.
#pragma once

#include "engine/core/geometry.h"

namespace tl {
class Autoplay;
}

namespace tl::input {

class Finger {
 public:
  enum class Source { Mouse, Touch, Keys };
  enum class Phase { Down, Move, Up, Cancel };

  /// The autoplay a press takes over from (not owned; nullptr for none).
  explicit Finger(Autoplay* autoplay) : autoplay_(autoplay) {}

  /// A press: ignored while another source holds the finger.
  void down(Source source, engine::Vec2 p);
  /// A move or a release counts only from the source that holds the finger.
  void move(Source source, engine::Vec2 p);
  void up(Source source, engine::Vec2 p, bool cancelled = false);
  /// down, move or up by phase (a cancel is an up that presses nothing).
  void pointer(Source source, Phase phase, engine::Vec2 p);
  /// Space or Up pressed or let go.
  void holdKey(bool down);
  /// The back key pressed or released.
  void backKey(bool down);
  /// Lifts a finger that is down where it was last (the game went to the background).
  void lift();

  bool isDown() const { return down_; }
  bool heldBy(Source source) const { return down_ && source_ == source; }

 private:
  void press(Source source, engine::Vec2 p);
  void release(engine::Vec2 p, bool cancelled);
  void playerTakesOver();

  Autoplay* autoplay_;
  bool down_ = false;
  Source source_ = Source::Mouse;
  int keysHolding_ = 0;  // hold keys now down
  engine::Vec2 lastPoint_;
};

}  // namespace tl::input
