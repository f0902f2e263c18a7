// Horizontal (or vertical) progress bar drawn over a sprite's image.
#pragma once

#include <string>

#include "engine/core/node.h"

namespace tl::engine {

struct Texture;

class ProgressTimer : public Node {
 public:
  enum class Type { Bar };
  /// A bar showing part of the image; content size is the image's size. Starts at 0 %.
  static ProgressTimer* create(const std::string& imagePath);
  void setType(Type t) { type_ = t; }
  /// Where the bar starts: (0, y) fills from the left, (1, y) from the right.
  void setMidpoint(Vec2 m) { midpoint_ = m; }
  Vec2 getMidpoint() const { return midpoint_; }
  /// Which axes grow: (1, 0) along x only.
  void setBarChangeRate(Vec2 r) { changeRate_ = r; }
  Vec2 getBarChangeRate() const { return changeRate_; }
  /// 0 to 100 (clamped).
  void setPercentage(float p);
  float getPercentage() const { return percentage_; }
  const std::string& getImagePath() const { return imagePath_; }
  void draw(DrawContext& ctx, const Affine& world) const override;
  const char* typeName() const override { return "ProgressTimer"; }

 protected:
  ProgressTimer() = default;
  Type type_ = Type::Bar;
  Vec2 midpoint_{0, 0};
  Vec2 changeRate_{1, 0};
  float percentage_ = 0;
  std::string imagePath_;
  const Texture* texture_ = nullptr;
};

}  // namespace tl::engine
