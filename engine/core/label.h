// Text label in a named system font; its content size comes from the render backend's measure.
#pragma once

#include <string>

#include "engine/core/node.h"

namespace tl::engine {

/// The size a line of text takes where no backend measures it (0.6 em a character, 1.2 em high).
Size estimateTextSize(const std::string& text, float size);

class Label : public Node {
 public:
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float size);
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setSystemFontSize(float size);
  float getSystemFontSize() const { return fontSize_; }
  const std::string& getSystemFontName() const { return font_; }
  void draw(DrawContext& ctx, const Affine& world) const override;
  const char* typeName() const override { return "Label"; }

 protected:
  Label() = default;
  void remeasure();
  std::string text_;
  std::string font_;
  float fontSize_ = 12;
};

}  // namespace tl::engine
