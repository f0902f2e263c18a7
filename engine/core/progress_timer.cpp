// Progress bar: draws the part of its image that the percentage uncovers.
#include "engine/core/progress_timer.h"

#include <algorithm>

#include "engine/core/draw_context.h"
#include "engine/core/texture_cache.h"

namespace tl::engine {

ProgressTimer* ProgressTimer::create(const std::string& imagePath) {
  ProgressTimer* p = makeNode(new ProgressTimer());
  if (p == nullptr) return nullptr;
  p->anchor_ = {0.5f, 0.5f};
  p->imagePath_ = imagePath;
  p->texture_ = TextureCache::getInstance().addImage(imagePath);
  if (p->texture_ != nullptr) p->setContentSize(p->texture_->size());
  return p;
}

void ProgressTimer::setPercentage(float p) {
  percentage_ = std::clamp(p, 0.0f, 100.0f);
}

void ProgressTimer::draw(DrawContext& ctx, const Affine& world) const {
  if (texture_ == nullptr || percentage_ <= 0) return;
  float f = percentage_ / 100.0f;
  // Per axis: the shown span grows from the midpoint on axes whose change rate is set.
  float fx = changeRate_.x != 0 ? f : 1.0f;
  float fy = changeRate_.y != 0 ? f : 1.0f;
  float mx = std::clamp(midpoint_.x, 0.0f, 1.0f), my = std::clamp(midpoint_.y, 0.0f, 1.0f);
  float x0 = mx * (1 - fx), y0 = my * (1 - fy);
  float w = contentSize_.width, h = contentSize_.height;
  float tw = float(texture_->width), th = float(texture_->height);
  // Texture rows run from the top of the image, content y from the bottom.
  ctx.addQuad(texture_, Rect(x0 * tw, (1 - y0 - fy) * th, fx * tw, fy * th),
              world.apply(Rect(x0 * w, y0 * h, fx * w, fy * h)), tintOf(color_, ctx.opacity));
}

}  // namespace tl::engine
