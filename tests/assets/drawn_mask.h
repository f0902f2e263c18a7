// Which pixels of an image are drawn, and how close two drawings come once placed on the design
// screen: what a player sees of a sprite, as opposed to its bounding box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace tl::test {

/// A decoded PNG, 4 bytes a texel (red, green, blue, alpha), row 0 at the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  const uint8_t* at(int u, int v) const {
    return &rgba[(size_t(v) * size_t(width) + size_t(u)) * 4];
  }
};

/// Decodes the PNG; an empty image (width 0) when the file cannot be read.
RgbaImage loadRgba(const std::string& path);

/// The texels of a PNG whose alpha is above a threshold.
struct DrawnMask {
  int width = 0;
  int height = 0;
  std::vector<bool> drawn;  ///< row-major, row 0 at the top of the image
  /// Drawn texels with an undrawn neighbour or on the image's border: the outline.
  std::vector<int> outline;  ///< indices into drawn
  bool at(int u, int v) const {
    return u >= 0 && v >= 0 && u < width && v < height && drawn[size_t(v * width + u)];
  }
};

/// Decodes the PNG; an empty mask (width 0) when the file cannot be read.
DrawnMask loadDrawnMask(const std::string& path, int alphaThreshold = 32);

/// A mask stretched over a bounding box on the design screen (origin bottom left, y up), the way
/// a sprite's texture fills its box.
struct PlacedMask {
  const DrawnMask* mask;
  engine::Rect box;
};

/// Smallest distance in design units between a drawn texel of one and a drawn texel of the
/// other, each texel covering its share of the box; 0 when they touch or overlap. Distances
/// beyond `limit` come back as `limit`.
float drawnGap(const PlacedMask& a, const PlacedMask& b, float limit = 64);

}  // namespace tl::test
