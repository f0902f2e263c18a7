#include "desktop/window_fit.h"

#include <algorithm>
#include <cmath>

namespace tl::desktop {

PixelRect fitWindow(PixelRect usable, engine::Size design, float scale) {
  float w = design.width * scale, h = design.height * scale;
  // Shrink to the usable area, keeping the proportions; then grow back to the minimum.
  const float shrink = std::min({1.0f, float(usable.w) / w, float(usable.h) / h});
  if (shrink > 0) {
    w *= shrink;
    h *= shrink;
  }
  const float grow = std::max({1.0f, kMinWindowWidth / w, kMinWindowHeight / h});
  PixelRect r;
  r.w = int(std::floor(w * grow + 0.5f));
  r.h = int(std::floor(h * grow + 0.5f));
  // Larger than the area only at the minimum size: then its title bar stays on the display.
  r.x = usable.x + std::max(0, (usable.w - r.w) / 2);
  r.y = usable.y + std::max(0, (usable.h - r.h) / 2);
  return r;
}

PixelRect fitViewport(int windowWidth, int windowHeight, engine::Size design, bool stretch) {
  if (stretch || design.width <= 0 || design.height <= 0) return {0, 0, windowWidth, windowHeight};
  const float k = std::min(windowWidth / design.width, windowHeight / design.height);
  PixelRect r;
  r.w = std::min(windowWidth, int(std::floor(design.width * k + 0.5f)));
  r.h = std::min(windowHeight, int(std::floor(design.height * k + 0.5f)));
  r.x = (windowWidth - r.w) / 2;
  r.y = (windowHeight - r.h) / 2;
  return r;
}

engine::Vec2 viewportToDesign(PixelRect viewport, engine::Size design, float x, float y) {
  const float kx = viewport.w > 0 ? design.width / float(viewport.w) : 1;
  const float ky = viewport.h > 0 ? design.height / float(viewport.h) : 1;
  return {(x - float(viewport.x)) * kx, design.height - (y - float(viewport.y)) * ky};
}

}  // namespace tl::desktop
