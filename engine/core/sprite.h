// Sprite: draws one texture; its content size is the texture's size.
#pragma once

#include <string>

#include "engine/core/node.h"

namespace tl::engine {

struct Texture;

class Sprite : public Node {
 public:
  /// A sprite of the image (loaded through the texture cache). A missing image is logged and
  /// gives an empty sprite (size 0) so the game goes on.
  static Sprite* create(const std::string& imagePath);
  /// Shows another image (animation frames); the content size follows the new image.
  void setTexture(const std::string& imagePath);
  const std::string& getImagePath() const { return imagePath_; }
  const Texture* getTexture() const { return texture_; }
  void draw(DrawContext& ctx, const Affine& world) const override;
  const char* typeName() const override { return "Sprite"; }

 protected:
  Sprite() = default;
  std::string imagePath_;
  const Texture* texture_ = nullptr;
};

}  // namespace tl::engine
