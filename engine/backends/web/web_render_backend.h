// Browser render backend: the engine's draw list on the page's canvas 2D context.
//
// Implemented: each frame packed (draw_packing.h) and drawn by one call into the page's code
// (web_backend.js): textured quads with source cropping, per-axis scale, mirroring, tint (a
// multiplied copy of the image per colour, cached), opacity, additive quads ('lighter'), plain
// rectangles, text lines by fillText scaled into the box the core computed; the canvas keeps
// 1024:640 at the device's pixel density. Text is measured by the core's own estimate, so every
// platform lays out the same. Images are decoded once, before the first tick, by the page.
// Missing: screenshots from C++ (the page reads its canvas instead), rotation, shaders.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/backend.h"

namespace tl::engine {

class WebRenderBackend : public RenderBackend {
 public:
  explicit WebRenderBackend(Size design = {1024, 640}) : design_(design) {}
  void render(const DrawList& list) override;

 private:
  void bindNewTextures(const DrawList& list);

  Size design_;
  std::unordered_set<uint32_t> bound_;  // texture ids the page already knows
  std::vector<float> records_;
  std::string texts_;
};

}  // namespace tl::engine
