// Input events as the game sees them: one finger in design coordinates, and key codes.
#pragma once

#include "engine/core/geometry.h"

namespace tl::engine {

struct Touch {
  int id = 0;
  Vec2 location;       ///< design coordinates, origin bottom left
  Vec2 startLocation;  ///< where the touch began
  Vec2 getLocation() const { return location; }
  Vec2 getStartLocation() const { return startLocation; }
};

enum class KeyCode : int {
  None = 0,
  Back = 6,  ///< the Android back key; desktops map Escape and Backspace to it
  Menu = 15,
  Space = 59,
  Up = 28,
  Down = 29,
  Left = 26,
  Right = 27,
  Enter = 35,
  F11 = 57,
  Other = 1000,
};

}  // namespace tl::engine
