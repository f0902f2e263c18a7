// Collects a frame's draw items while the node tree is visited.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/draw_list.h"
#include "engine/core/node.h"
#include "engine/core/texture_cache.h"

namespace tl::engine {

class RenderBackend;

class DrawContext {
 public:
  explicit DrawContext(DrawList& list, RenderBackend* backend) : list_(list), backend_(backend) {}
  DrawList& list() { return list_; }
  RenderBackend* backend() const { return backend_; }
  /// Appends a textured quad: `source` in texture pixels (origin top left of the image), `dest`
  /// on the design screen. A null texture draws a plain rectangle of the colour.
  void addQuad(const Texture* texture, const Rect& source, const Rect& dest, Color4B color,
               bool additive = false) {
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.textureId = texture != nullptr ? texture->id : 0;
    item.source = source;
    item.dest = dest;
    item.color = color;
    item.additive = additive;
    list_.items.push_back(std::move(item));
  }
  /// The whole texture drawn over a node's content rectangle, placed by its world transform.
  void addImage(const Texture& texture, const Size& content, const Affine& world, Color4B color) {
    addQuad(&texture, Rect(0, 0, float(texture.width), float(texture.height)),
            world.apply(Rect(0, 0, content.width, content.height)), color);
  }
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
