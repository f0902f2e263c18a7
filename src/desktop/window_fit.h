// Fitting the game's picture to a display and a window: where the window opens, and where in a
// window of any shape the design screen is shown (bars of open water fill the rest).
#pragma once

#include "engine/core/geometry.h"

namespace tl::desktop {

/// A rectangle in whole pixels (origin top left, y down), as SDL places windows.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const PixelRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

/// The smallest window the game opens or can be resized to.
constexpr int kMinWindowWidth = 512;
constexpr int kMinWindowHeight = 320;

/// The window for the design size at a scale: as large as asked but inside the display's usable
/// area (smaller with the same proportions when it does not fit), never below the minimum size,
/// centred in that area (its top left inside it).
PixelRect fitWindow(PixelRect usable, engine::Size design, float scale);

/// Where the design screen is drawn in a window of that size: the largest rectangle of the
/// design's proportions, centred; with stretch, the whole window (both axes stretched).
PixelRect fitViewport(int windowWidth, int windowHeight, engine::Size design, bool stretch);

/// A window point (pixels, y down) as a point of the design screen (y up); on the bars beside
/// the viewport it lies outside the design screen.
engine::Vec2 viewportToDesign(PixelRect viewport, engine::Size design, float x, float y);

}  // namespace tl::desktop
