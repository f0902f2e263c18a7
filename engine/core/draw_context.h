// Collects a frame's draw items while the node tree is visited.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/draw_list.h"

namespace tl::engine {

class RenderBackend;

class DrawContext {
 public:
  explicit DrawContext(DrawList& list, RenderBackend* backend) : list_(list), backend_(backend) {}
  DrawList& list() { return list_; }
  RenderBackend* backend() const { return backend_; }
  /// Opacity multiplier of the subtree being visited (0..1).
  float opacity = 1.0f;

 private:
  DrawList& list_;
  RenderBackend* backend_;
};

/// A node colour with the subtree's opacity (0..1) as alpha.
inline Color4B tintOf(Color3B c, float opacity) {
  float a = std::clamp(opacity, 0.0f, 1.0f) * 255.0f;
  return {c.r, c.g, c.b, uint8_t(std::lround(a))};
}

}  // namespace tl::engine
