/*
 * Appends rectangles, frames and text straight to a draw list, with no scene node involved. Items
 * are added in call order, and a frame is simply four filled rectangles.
 */
#include "engine/core/overlay.h"

#include "engine/core/font_metrics.h"

namespace tl::engine {

void paintRect(DrawList& list, const Rect& rect, Color4B color) {
  DrawItem item;
  item.kind = DrawItem::Kind::Quad;
  item.dest = rect;
  item.color = color;
  list.items.push_back(std::move(item));
}

void paintFrame(DrawList& list, const Rect& r, float width, Color4B color) {
  // The bands lie inside r: for a span of 0..100 and width 2, the far band starts at 98.
  paintRect(list, {r.getMinX(), r.getMinY(), r.size.width, width}, color);
  paintRect(list, {r.getMinX(), r.getMaxY() - width, r.size.width, width}, color);
  paintRect(list, {r.getMinX(), r.getMinY(), width, r.size.height}, color);
  paintRect(list, {r.getMaxX() - width, r.getMinY(), width, r.size.height}, color);
}

Rect paintText(DrawList& list, const std::string& text, float size, Vec2 at, Vec2 anchor,
               Color4B color, Color4B outline, float outlineWidth) {
  const FontMetrics& font = shippedFont();
  const Size box = measureText(font, text, size);
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  // The anchor is a fraction of the measured box: width 80, anchor 0.5 and at.x 100 give 60..140.
  item.dest =
      Rect(at.x - anchor.x * box.width, at.y - anchor.y * box.height, box.width, box.height);
  item.color = color;
  item.text = text;
  item.font = font.family;
  item.fontSize = size;
  item.baseline = baselineOffset(font, size);
  item.lineSpacing = lineSpacing(font, size);
  if (outlineWidth > 0) {
    item.outlineColor = outline;
    item.outlineWidth = outlineWidth;
  }
  // Copied out first because item is moved from on the next line.
  const Rect placed = item.dest;
  list.items.push_back(std::move(item));
  return placed;
}

}  // namespace tl::engine
