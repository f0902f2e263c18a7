// Draw list hashing: FNV-1a over every field that changes what is drawn.
#include "engine/core/draw_list.h"

#include "engine/core/fnv_hash.h"

namespace tl::engine {

namespace {
struct Fnv : Fnv1a {
  void f(float v) {
    if (v == 0) v = 0;  // -0 and 0 draw the same
    value(v);
  }
  void rect(const Rect& r) {
    f(r.origin.x);
    f(r.origin.y);
    f(r.size.width);
    f(r.size.height);
  }
};
}  // namespace

uint64_t DrawList::hash() const {
  Fnv fnv;
  fnv.bytes(&clear, sizeof clear);
  for (const DrawItem& it : items) {
    uint8_t kind = uint8_t(it.kind);
    fnv.bytes(&kind, 1);
    fnv.bytes(&it.textureId, sizeof it.textureId);
    fnv.rect(it.source);
    fnv.rect(it.dest);
    fnv.bytes(&it.color, sizeof it.color);
    uint8_t additive = it.additive ? 1 : 0;
    fnv.bytes(&additive, 1);
    fnv.str(it.text);
    fnv.str(it.font);
    fnv.f(it.fontSize);
    fnv.f(it.baseline);
    fnv.f(it.lineSpacing);
    fnv.bytes(&it.outlineColor, sizeof it.outlineColor);
    fnv.f(it.outlineWidth);
  }
  return fnv.h;
}

}  // namespace tl::engine
