// Browser render backend: the engine's draw list on the page's canvas 2D context.
//
// Implemented: each frame packed (draw_packing.h) and drawn by one call into the page's code
// (web_backend.js): textured quads with source cropping, per-axis scale, mirroring, tint (a
// multiplied copy of the image per colour, cached), opacity, additive quads ('lighter'), plain
// rectangles, text lines in the shipped font by fillText at the core's baselines, scaled into the
// box the core computed, with their outline; the canvas keeps 1024:640 at the device's pixel
// density. Text is measured by the core from the shipped font, so every platform lays out the
// same. Images and the font are decoded once, before the first tick, by the page.
// A screenshot is the canvas as the page reads it, kept by the page (no file is written).
// Missing: rotation, shaders.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/backend.h"

namespace tl::engine {

class WebRenderBackend : public RenderBackend {
 public:
  /// Tells the page's script how a record is laid out.
  explicit WebRenderBackend(Size design = {1024, 640});
  void render(const DrawList& list) override;
  /// Has the page keep the canvas as it is now under name; false when it cannot read it.
  bool snapshot(const std::string& name);

 private:
  void bindNewTextures(const DrawList& list);

  Size design_;
  std::unordered_set<uint32_t> bound_;  // texture ids the page already knows
  std::vector<float> records_;
  std::string texts_;
};

}  // namespace tl::engine
