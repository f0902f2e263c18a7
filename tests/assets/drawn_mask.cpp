/*
 * Turns a PNG into drawn and undrawn texels and measures how close two such drawings come once
 * stretched over their boxes. Pixels are decoded to RGBA, an alpha threshold makes the mask, and
 * drawn texels with an undrawn side form its outline. The gap search files one mask's outline
 * texels in a grid of square cells, then walks the other's outline looking only in cells within
 * the best distance so far. Overlaps are caught separately, by testing outline texel centres
 * against the other mask's drawn texels.
 */
#include "drawn_mask.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "png_image.h"

namespace tl::test {

namespace {

struct TexelRect {
  float x0, y0, x1, y1;
};

// Rows count down from the top while y grows up, so the row is flipped: in a 10-row mask over a
// box 20 high at y 0, row 0 covers y 18 to 20.
TexelRect texelRect(const PlacedMask& m, int index) {
  const int u = index % m.mask->width;
  const int v = index / m.mask->width;
  const float sx = m.box.size.width / float(m.mask->width);
  const float sy = m.box.size.height / float(m.mask->height);
  const float x0 = m.box.origin.x + float(u) * sx;
  const float y0 = m.box.origin.y + float(m.mask->height - 1 - v) * sy;
  return {x0, y0, x0 + sx, y0 + sy};
}

float rectDistance(const TexelRect& a, const TexelRect& b) {
  // At most one of the two differences is positive; both are negative or zero when the spans
  // overlap or touch, and the 0 then wins.
  const float dx = std::max({0.0f, a.x0 - b.x1, b.x0 - a.x1});
  const float dy = std::max({0.0f, a.y0 - b.y1, b.y0 - a.y1});
  return std::hypot(dx, dy);
}

float outsideDistance(const TexelRect& t, const engine::Rect& r) {
  return rectDistance(t, {r.getMinX(), r.getMinY(), r.getMaxX(), r.getMaxY()});
}

// Whether the design point falls on a drawn texel of the placed mask.
bool drawnAt(const PlacedMask& m, float x, float y) {
  const float u = (x - m.box.origin.x) / m.box.size.width * float(m.mask->width);
  const float vUp = (y - m.box.origin.y) / m.box.size.height * float(m.mask->height);
  // Needed before the casts below, which truncate toward zero and would take -0.5 for texel 0. The
  // far edges are left to the mask's own bounds check.
  if (u < 0 || vUp < 0) return false;
  return m.mask->at(int(u), m.mask->height - 1 - int(vUp));
}

// The outline texels of one mask near the other's box, bucketed by cell for nearby lookups.
class OutlineGrid {
 public:
  OutlineGrid(const PlacedMask& m, const engine::Rect& near, float limit) {
    for (int index : m.mask->outline) {
      const TexelRect t = texelRect(m, index);
      if (outsideDistance(t, near) > limit) continue;
      // Filed under its lower left corner only, however many cells it covers; texel_ keeps the
      // longest side so that nearest() can widen its search to match.
      cells_[key(cell(t.x0), cell(t.y0))].push_back(t);
      texel_ = std::max(texel_, std::max(t.x1 - t.x0, t.y1 - t.y0));
    }
  }
  bool empty() const { return cells_.empty(); }
  /// Whether one of these texels' centres falls on a drawn texel of the other mask.
  bool anyCentreOn(const PlacedMask& other) const {
    for (const auto& entry : cells_)
      for (const TexelRect& t : entry.second)
        if (drawnAt(other, (t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2)) return true;
    return false;
  }
  float nearest(const TexelRect& t, float best) const {
    // With best 64 and texels 2 units wide this is ceil(66 / 8) = 9 cells each way.
    const int reach = int(std::ceil((best + texel_) / kCell));
    const int cx = cell(t.x0), cy = cell(t.y0);
    for (int gx = cx - reach; gx <= cx + reach; ++gx) {
      for (int gy = cy - reach; gy <= cy + reach; ++gy) {
        auto it = cells_.find(key(gx, gy));
        if (it == cells_.end()) continue;
        for (const TexelRect& o : it->second) best = std::min(best, rectDistance(t, o));
      }
    }
    return best;
  }

 private:
  static constexpr float kCell = 8;
  // Floor rather than a plain cast, so that -3 lands in cell -1 and not in cell 0 with 3.
  static int cell(float v) { return int(std::floor(v / kCell)); }
  // The unsigned cast keeps a negative y from spreading its sign bits over x in the upper half.
  static long long key(int x, int y) { return (long long)(x) << 32 ^ (unsigned)y; }
  std::unordered_map<long long, std::vector<TexelRect>> cells_;
  float texel_ = 0;
};

}  // namespace

RgbaImage loadRgba(const std::string& path) {
  RgbaImage image;
  const desktop::test::Image png(path);
  if (png.s == nullptr) return image;
  image.width = png.s->w;
  image.height = png.s->h;
  image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
  for (int v = 0; v < image.height; ++v) {
    // The pitch is in bytes and may include padding, so rows are stepped by it and not by the
    // width.
    const auto* row = static_cast<const uint32_t*>(png.s->pixels) + v * (png.s->pitch / 4);
    for (int u = 0; u < image.width; ++u) {
      const uint32_t argb = row[u];
      uint8_t* out = &image.rgba[(size_t(v) * size_t(image.width) + size_t(u)) * 4];
      out[0] = uint8_t(argb >> 16);
      out[1] = uint8_t(argb >> 8);
      out[2] = uint8_t(argb);
      out[3] = uint8_t(argb >> 24);
    }
  }
  return image;
}

DrawnMask loadDrawnMask(const std::string& path, int alphaThreshold) {
  DrawnMask mask;
  const RgbaImage image = loadRgba(path);
  mask.width = image.width;
  mask.height = image.height;
  mask.drawn.resize(size_t(mask.width) * size_t(mask.height));
  for (int v = 0; v < mask.height; ++v)
    for (int u = 0; u < mask.width; ++u)
      mask.drawn[size_t(v * mask.width + u)] = image.at(u, v)[3] > alphaThreshold;
  for (int v = 0; v < mask.height; ++v) {
    for (int u = 0; u < mask.width; ++u) {
      if (!mask.at(u, v)) continue;
      // Outside the image at() is false, which puts drawn border texels in the outline.
      if (!mask.at(u - 1, v) || !mask.at(u + 1, v) || !mask.at(u, v - 1) || !mask.at(u, v + 1))
        mask.outline.push_back(v * mask.width + u);
    }
  }
  return mask;
}

float drawnGap(const PlacedMask& a, const PlacedMask& b, float limit) {
  const OutlineGrid grid(b, a.box, limit);
  if (grid.empty()) return limit;
  // Finds b's outline inside a's filled interior, where a's own outline may be some way off.
  if (grid.anyCentreOn(a)) return 0;
  float best = limit;
  for (int index : a.mask->outline) {
    const TexelRect t = texelRect(a, index);
    // Compares with best, not limit, so more texels are skipped as the gap found shrinks.
    if (outsideDistance(t, b.box) > best) continue;
    // An outline texel of one on a drawn texel of the other: they overlap.
    if (drawnAt(b, (t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2)) return 0;
    best = grid.nearest(t, best);
    if (best == 0) return 0;
  }
  return best;
}

}  // namespace tl::test
