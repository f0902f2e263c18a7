// Label: one text, measured by the shipped font's metrics and drawn by the backend into that box.
#include "engine/core/label.h"

#include <cmath>

#include "engine/core/draw_context.h"
#include "engine/core/font_metrics.h"

namespace tl::engine {

namespace {

// Relative luminance of an sRGB colour (as contrast guidelines define it).
float luminance(Color3B c) {
  const auto linear = [](uint8_t v) {
    const float s = float(v) / 255.0f;
    return s <= 0.03928f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// Black or white, whichever stands further from the fill: black against a fill's luminance L is
// (L + 0.05) / 0.05, white is 1.05 / (L + 0.05); they are equal at L = 0.179.
Color3B contrastingOutline(Color3B fill) {
  return luminance(fill) > 0.179f ? Color3B::black() : Color3B::white();
}

}  // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size) {
  Label* l = makeNode(new Label());
  if (l != nullptr) {
    l->anchor_ = {0.5f, 0.5f};
    l->text_ = text;
    l->font_ = font;
    l->fontSize_ = size;
    l->remeasure();
  }
  return l;
}

void Label::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  remeasure();
}

void Label::setSystemFontSize(float size) {
  fontSize_ = size;
  remeasure();
}

void Label::setOutline(float width) {
  outlineWidth_ = std::isfinite(width) && width > 0 ? width : 0;
}

void Label::remeasure() {
  setContentSize(measureText(shippedFont(), text_, fontSize_));
}

void Label::draw(DrawContext& ctx, const Affine& world) const {
  if (text_.empty()) return;
  const FontMetrics& font = shippedFont();
  const float scale = std::fabs(world.sy);
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.dest = world.apply(Rect(0, 0, contentSize_.width, contentSize_.height));
  item.color = tintOf(color_, ctx.opacity);
  item.text = text_;
  item.font = font.family;
  item.fontSize = fontSize_ * scale;
  item.baseline = baselineOffset(font, item.fontSize);
  item.lineSpacing = lineSpacing(font, item.fontSize);
  if (outlineWidth_ > 0) {
    item.outlineColor = tintOf(contrastingOutline(color_), ctx.opacity);
    item.outlineWidth = outlineWidth_ * scale;
  }
  ctx.list().items.push_back(std::move(item));
}

}  // namespace tl::engine
