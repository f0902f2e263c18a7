// Collects a frame's draw items while the node tree is visited.
#pragma once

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

}  // namespace tl::engine
