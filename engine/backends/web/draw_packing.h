// The draw list as the page's canvas code reads it: one flat array of numbers, a fixed record
// per item, and the texts beside it, so a frame crosses into JavaScript in one call.
//
// Implemented: quads, plain rectangles and text lines; design rectangles (origin bottom left,
// y up) turned into canvas rectangles (origin top left, y down) with positive sizes and flip
// flags for mirrored nodes; tint, opacity, additive blending; text lines with their baselines and
// outline. Missing: nothing the list holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/draw_list.h"

namespace tl::engine {

// Each field of a record, its kinds and its flag bits once: the enums below and the layout the
// page's script reads them by (packedRecordLayout) both come from these lists.
// Kind: a Kind. Texture: texture id (images). Source: the rectangle in texture pixels, top left
// (width <= 0: the whole image). Dest: on the canvas of the design size, top left, y down. Red to
// Alpha: tint and opacity, 0..255. Flags: Flag bits. Texts: size, first baseline below the top,
// baseline to baseline, outline colour and width (0: none).
// clang-format off
#define TL_PACKED_FIELDS(X)                                      \
  X(Kind) X(Texture)                                             \
  X(SourceX) X(SourceY) X(SourceW) X(SourceH)                    \
  X(DestX) X(DestY) X(DestW) X(DestH)                            \
  X(Red) X(Green) X(Blue) X(Alpha)                               \
  X(Flags)                                                       \
  X(FontSize) X(Baseline) X(LineSpacing)                         \
  X(OutlineRed) X(OutlineGreen) X(OutlineBlue) X(OutlineAlpha)   \
  X(OutlineWidth)
// clang-format on
#define TL_PACKED_KINDS(X) X(Image, 0) X(Rectangle, 1) X(Text, 2)
#define TL_PACKED_FLAGS(X) X(Additive, 1) X(FlipX, 2) X(FlipY, 4)

struct PackedRecord {
#define TL_PACKED_ENUMERATOR(name) k##name,
#define TL_PACKED_VALUE(name, value) k##name = value,
  enum Field { TL_PACKED_FIELDS(TL_PACKED_ENUMERATOR) kFieldCount };
  enum Kind { TL_PACKED_KINDS(TL_PACKED_VALUE) };
  enum Flag { TL_PACKED_FLAGS(TL_PACKED_VALUE) };
#undef TL_PACKED_ENUMERATOR
#undef TL_PACKED_VALUE
};

/// The record's layout, for the page's script to read every number by name:
/// {"stride":N,"field":{"Kind":0,...},"kind":{"Image":0,...},"flag":{"Additive":1,...}}.
std::string packedRecordLayout();

/// Packs every item in drawing order. texts gets, per text item in order, its text and its font,
/// each ended by a zero byte.
void packDrawList(const DrawList& list, float designHeight, std::vector<float>* records,
                  std::string* texts);

}  // namespace tl::engine
