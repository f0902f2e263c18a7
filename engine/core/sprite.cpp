// Sprite: one texture drawn over its content rectangle.
#include "engine/core/sprite.h"

#include "engine/core/draw_context.h"
#include "engine/core/texture_cache.h"

namespace tl::engine {

Sprite* Sprite::create(const std::string& imagePath) {
  Sprite* s = makeNode(new Sprite());
  if (s != nullptr) {
    s->anchor_ = {0.5f, 0.5f};
    s->setTexture(imagePath);
  }
  return s;
}

void Sprite::setTexture(const std::string& imagePath) {
  imagePath_ = imagePath;
  // An empty path skips the cache, so it is neither read nor logged as missing. A failed load
  // gives nullptr too. Both end with the default Size and nothing drawn, while imagePath_ still
  // holds the name asked for.
  texture_ = imagePath.empty() ? nullptr : TextureCache::getInstance().addImage(imagePath);
  setContentSize(texture_ != nullptr ? texture_->size() : Size());
}

void Sprite::draw(DrawContext& ctx, const Affine& world) const {
  if (texture_ != nullptr)
    ctx.addImage(*texture_, contentSize_, world, tintOf(color_, ctx.opacity));
}

}  // namespace tl::engine
