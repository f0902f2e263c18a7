/*
 * Turns a DrawList into a flat float array plus a string of texts, and describes that array's
 * layout as JSON. Both the JSON and the indexes used for packing come from PackedRecord's enums,
 * so a reader that looks fields up by name follows any change to the lists. Packing walks the
 * items once, moving one record ahead per item.
 */
#include "engine/backends/web/draw_packing.h"

namespace tl::engine {

namespace {

void addPair(std::string* out, const char* name, int value) {
  // Only the first pair after an opening brace goes without a comma, so out must already hold
  // text.
  if (out->back() != '{') out->push_back(',');
  *out += '"';
  *out += name;
  *out += "\":" + std::to_string(value);
}

}  // namespace

std::string packedRecordLayout() {
  std::string out = "{\"stride\":" + std::to_string(int(PackedRecord::kFieldCount));
  out += ",\"field\":{";
#define TL_PACKED_FIELD_PAIR(name) addPair(&out, #name, PackedRecord::k##name);
  TL_PACKED_FIELDS(TL_PACKED_FIELD_PAIR)
#undef TL_PACKED_FIELD_PAIR
  out += "},\"kind\":{";
#define TL_PACKED_VALUE_PAIR(name, value) addPair(&out, #name, value);
  TL_PACKED_KINDS(TL_PACKED_VALUE_PAIR)
  out += "},\"flag\":{";
  TL_PACKED_FLAGS(TL_PACKED_VALUE_PAIR)
#undef TL_PACKED_VALUE_PAIR
  out += "}}";
  return out;
}

void packDrawList(const DrawList& list, float designHeight, std::vector<float>* records,
                  std::string* texts) {
  using R = PackedRecord;
  // Sized in full before data() is taken, because the loop writes through a raw pointer that a
  // later growth would invalidate.
  records->assign(list.items.size() * R::kFieldCount, 0.0f);
  texts->clear();
  float* out = records->data();
  for (const DrawItem& item : list.items) {
    float x = item.dest.origin.x, y = item.dest.origin.y;
    float w = item.dest.size.width, h = item.dest.size.height;
    int flags = item.additive ? R::kAdditive : 0;
    if (w < 0) {  // a mirrored node: drawn flipped inside its true box
      // With x 100 and w -40 the box becomes x 60, w 40, plus the flip flag.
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
      // Texture id 0 marks a plain coloured rectangle.
      out[R::kKind] = item.textureId ? R::kImage : R::kRectangle;
    }
    out[R::kTexture] = float(item.textureId);
    out[R::kSourceX] = item.source.origin.x;
    out[R::kSourceY] = item.source.origin.y;
    out[R::kSourceW] = item.source.size.width;
    out[R::kSourceH] = item.source.size.height;
    out[R::kDestX] = x;
    // The top edge in y-up terms is y + h: with designHeight 640, y 100 and h 50, the canvas y is
    // 490.
    out[R::kDestY] = designHeight - (y + h);
    out[R::kDestW] = w;
    out[R::kDestH] = h;
    out[R::kRed] = item.color.r;
    out[R::kGreen] = item.color.g;
    out[R::kBlue] = item.color.b;
    out[R::kAlpha] = item.color.a;
    out[R::kFlags] = float(flags);
    out[R::kFontSize] = item.fontSize;
    out[R::kBaseline] = item.baseline;
    out[R::kLineSpacing] = item.lineSpacing;
    out[R::kOutlineRed] = item.outlineColor.r;
    out[R::kOutlineGreen] = item.outlineColor.g;
    out[R::kOutlineBlue] = item.outlineColor.b;
    out[R::kOutlineAlpha] = item.outlineColor.a;
    out[R::kOutlineWidth] = item.outlineWidth;
    out += R::kFieldCount;
  }
}

}  // namespace tl::engine
