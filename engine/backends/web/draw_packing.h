// The draw list as the page's canvas code reads it: one flat array of numbers, a fixed record
// per item, and the texts beside it, so a frame crosses into JavaScript in one call.
//
// Implemented: quads, plain rectangles and text lines; design rectangles (origin bottom left,
// y up) turned into canvas rectangles (origin top left, y down) with positive sizes and flip
// flags for mirrored nodes; tint, opacity, additive blending. Missing: nothing the list holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/draw_list.h"

namespace tl::engine {

struct PackedRecord {
  enum Field {
    kKind,     // a Kind
    kTexture,  // texture id (images)
    kSourceX,  // source rectangle in texture pixels, top left; width <= 0: the whole image
    kSourceY,
    kSourceW,
    kSourceH,
    kDestX,  // destination on the canvas of the design size, top left, y down
    kDestY,
    kDestW,
    kDestH,
    kRed,  // tint and opacity, 0..255
    kGreen,
    kBlue,
    kAlpha,
    kFlags,     // Flag bits
    kFontSize,  // texts
    kFieldCount
  };
  enum Kind { kImage = 0, kRectangle = 1, kText = 2 };
  enum Flag { kAdditive = 1, kFlipX = 2, kFlipY = 4 };
};

/// Packs every item in drawing order. texts gets, per text item in order, its text and its font,
/// each ended by a zero byte.
void packDrawList(const DrawList& list, float designHeight, std::vector<float>* records,
                  std::string* texts);

}  // namespace tl::engine
