// Text label; every system font name maps to the font the game ships, whose metrics give the
// label its size on every platform alike.
#pragma once

#include <string>

#include "engine/core/node.h"

namespace tl::engine {

/// An outline width that keeps labels of 30 to 70 units readable over busy pictures.
constexpr float kDefaultOutlineWidth = 3;
/// The outline of a label on a plate: wide enough that its anti-aliased rim never reaches the
/// pixels next to the glyphs, where the plate's colour would pull it toward the fill's.
constexpr float kPlateOutlineWidth = 4;

class Label : public Node {
 public:
  static Label* createWithSystemFont(const std::string& text, const std::string& font, float size);
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  void setSystemFontSize(float size);
  float getSystemFontSize() const { return fontSize_; }
  /// The font name asked for (drawn in the shipped font whatever it is).
  const std::string& getSystemFontName() const { return font_; }
  /// An outline of that width (design units, before scaling) around every glyph, black around
  /// light text and white around dark text so the glyphs stand out on any background; 0: none.
  /// The content size stays that of the text alone.
  void setOutline(float width = kDefaultOutlineWidth);
  float getOutlineWidth() const { return outlineWidth_; }
  /// A plate behind the text, light behind a black outline and dark behind a white one, opaque
  /// enough that the outline stands out from it whatever lies behind (a counter over the sea,
  /// the ink or a bar). Drawn with the label, under its text.
  void setPlate(bool on = true) { plate_ = on; }
  bool hasPlate() const { return plate_; }
  void draw(DrawContext& ctx, const Affine& world) const override;
  const char* typeName() const override { return "Label"; }

 protected:
  Label() = default;
  void remeasure();
  std::string text_;
  std::string font_;
  float fontSize_ = 12;
  float outlineWidth_ = 0;
  bool plate_ = false;
};

}  // namespace tl::engine
