// The plain data a backend draws each frame: the node tree flattened in drawing order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/geometry.h"

namespace tl::engine {

struct DrawItem {
  enum class Kind : uint8_t { Quad, Text };
  Kind kind = Kind::Quad;
  uint32_t textureId = 0;  ///< Quad: texture to sample (0: a plain coloured rectangle)
  Rect source;    ///< Quad: part of the texture in texture pixels (origin top left of the image)
  Rect dest;      ///< on the design screen (origin bottom left, y up)
  Color4B color;  ///< tint and opacity (white opaque draws the texture as it is)
  bool additive = false;  ///< Quad: additive blending (particles)
  // A text entry carries all a backend needs to draw it without font metrics of its own: the
  // line laid out by the core fills dest (scale the drawn text into it), the first baseline lies
  // `baseline` below dest's top, later lines `lineSpacing` apart.
  std::string text;        ///< Text: UTF-8, lines separated by '\n'
  std::string font;        ///< Text: family of the shipped font (FontMetrics::family)
  float fontSize = 0;      ///< Text: size in design units
  float baseline = 0;      ///< Text: from the top of dest down to the first baseline
  float lineSpacing = 0;   ///< Text: from one baseline to the next
  Color4B outlineColor;    ///< Text: colour of the outline around every glyph
  float outlineWidth = 0;  ///< Text: outline thickness outside the glyph edge (0: none)
};

struct DrawList {
  std::vector<DrawItem> items;
  Color4B clear{0, 0, 0, 255};
  void reset() { items.clear(); }
  /// FNV-1a over every item: a cheap golden for determinism tests.
  uint64_t hash() const;
};

}  // namespace tl::engine
