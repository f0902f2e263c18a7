#include "engine/backends/web/draw_packing.h"

namespace tl::engine {

void packDrawList(const DrawList& list, float designHeight, std::vector<float>* records,
                  std::string* texts) {
  using R = PackedRecord;
  records->assign(list.items.size() * R::kFieldCount, 0.0f);
  texts->clear();
  float* out = records->data();
  for (const DrawItem& item : list.items) {
    float x = item.dest.origin.x, y = item.dest.origin.y;
    float w = item.dest.size.width, h = item.dest.size.height;
    int flags = item.additive ? R::kAdditive : 0;
    if (w < 0) {  // a mirrored node: drawn flipped inside its true box
      x += w;
      w = -w;
      flags |= R::kFlipX;
    }
    if (h < 0) {
      y += h;
      h = -h;
      flags |= R::kFlipY;
    }
    if (item.kind == DrawItem::Kind::Text) {
      out[R::kKind] = R::kText;
      texts->append(item.text).push_back('\0');
      texts->append(item.font).push_back('\0');
    } else {
      out[R::kKind] = item.textureId ? R::kImage : R::kRectangle;
    }
    out[R::kTexture] = float(item.textureId);
    out[R::kSourceX] = item.source.origin.x;
    out[R::kSourceY] = item.source.origin.y;
    out[R::kSourceW] = item.source.size.width;
    out[R::kSourceH] = item.source.size.height;
    out[R::kDestX] = x;
    out[R::kDestY] = designHeight - (y + h);
    out[R::kDestW] = w;
    out[R::kDestH] = h;
    out[R::kRed] = item.color.r;
    out[R::kGreen] = item.color.g;
    out[R::kBlue] = item.color.b;
    out[R::kAlpha] = item.color.a;
    out[R::kFlags] = float(flags);
    out[R::kFontSize] = item.fontSize;
    out += R::kFieldCount;
  }
}

}  // namespace tl::engine
