// Label: one text, measured by the shipped font's metrics and drawn by the backend into that box.
#include "engine/core/label.h"

#include <algorithm>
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

// A plate at this opacity keeps 10:1 or more against its outline over black or white.
constexpr uint8_t kPlateAlpha = 210;
const Color3B kLightPlate{255, 255, 255};
const Color3B kDarkPlate{10, 22, 40};

// The plate as three plain rectangles: the middle at full height, the ends a little lower, so
// its corners read as rounded.
void addPlate(DrawContext& ctx, const Rect& r, float corner, Color4B color) {
  const float x0 = r.getMinX(), x1 = r.getMaxX(), y0 = r.getMinY(), h = r.size.height;
  const float cut = corner / 3;
  const Rect parts[] = {{x0 + corner, y0, r.size.width - 2 * corner, h},
                        {x0, y0 + cut, corner, h - 2 * cut},
                        {x1 - corner, y0 + cut, corner, h - 2 * cut}};
  for (const Rect& part : parts) {
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.dest = part;
    item.color = color;
    ctx.list().items.push_back(item);
  }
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
  const Color3B outline = contrastingOutline(color_);
  if (outlineWidth_ > 0) {
    item.outlineColor = tintOf(outline, ctx.opacity);
    item.outlineWidth = outlineWidth_ * scale;
  }
  if (plate_) {
    // Around the figures and capitals (up to about 0.8 em above the baseline) and their outline.
    const float pad = (outlineWidth_ + 6) * scale;
    const float padY = (outlineWidth_ + 2) * scale;
    const float baselineY = item.dest.getMaxY() - item.baseline;
    const Rect box(item.dest.origin.x - pad, baselineY - padY, item.dest.size.width + 2 * pad,
                   0.8f * item.fontSize + 2 * padY);
    Color4B color = tintOf(outline == Color3B::black() ? kLightPlate : kDarkPlate, ctx.opacity);
    color.a = uint8_t(float(color.a) * kPlateAlpha / 255);
    addPlate(ctx, box, std::min(pad / 2, box.size.height / 4), color);
  }
  ctx.list().items.push_back(std::move(item));
}

}  // namespace tl::engine
