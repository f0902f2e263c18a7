// The bar along the bottom of a watched recording: pause (or play on), restart and leave, the
// time played of the whole, and why a recording cannot be watched. Drawn over the game by the
// platform, like the ranking panel; a button acts when a press that began on it ends on it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/geometry.h"
#include "input/finger.h"

namespace tl::session {

class WatchBar {
 public:
  enum class Button { None, Pause, Restart, Leave };
  /// What the bar shows.
  struct Look {
    bool paused = false;
    bool ended = false;
    bool gameShown = true;  ///< false: no game runs under the bar (a refused recording)
    uint64_t frame = 0;
    uint64_t total = 0;
    std::string problem;  ///< why the recording cannot be watched; empty when it can
  };

  /// A press, move or release; the button a press ends on, when it began there too.
  Button pointer(input::Finger::Phase phase, engine::Vec2 point);
  void paint(engine::DrawList& list, const Look& look) const;

  /// Where each button lies on the design screen (for taps, tests and scripts).
  static engine::Rect buttonRect(Button button);
  /// m:ss of a number of frames at 60 a second.
  static std::string clock(uint64_t frames);

 private:
  static Button buttonAt(engine::Vec2 point);
  void paintButton(engine::DrawList& list, Button button, const std::string& text) const;

  Button held_ = Button::None;
};

}  // namespace tl::session
