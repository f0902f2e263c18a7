// Label: one text in a system font, measured by the render backend when there is one.
#include "engine/core/label.h"

#include <algorithm>
#include <cmath>

#include "engine/core/backend.h"
#include "engine/core/director.h"
#include "engine/core/draw_context.h"

namespace tl::engine {

// Without a backend to ask, a line is about 0.6 em per character and 1.2 em high.
Size estimateTextSize(const std::string& text, float size) {
  size_t widest = 0, current = 0, lines = 1;
  for (unsigned char c : text) {
    if (c == '\n') {
      widest = std::max(widest, current);
      current = 0;
      ++lines;
    } else if ((c & 0xC0) != 0x80) {
      ++current;  // counts UTF-8 code points, not bytes
    }
  }
  widest = std::max(widest, current);
  return {0.6f * size * float(widest), 1.2f * size * float(lines)};
}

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

void Label::remeasure() {
  RenderBackend* backend = Director::getInstance()->getRenderBackend();
  setContentSize(backend != nullptr ? backend->measureText(text_, font_, fontSize_)
                                    : estimateTextSize(text_, fontSize_));
}

void Label::draw(DrawContext& ctx, const Affine& world) const {
  if (text_.empty()) return;
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.dest = world.apply(Rect(0, 0, contentSize_.width, contentSize_.height));
  item.color = tintOf(color_, ctx.opacity);
  item.text = text_;
  item.font = font_;
  item.fontSize = fontSize_ * std::fabs(world.sy);
  ctx.list().items.push_back(std::move(item));
}

}  // namespace tl::engine
