// Metrics of the one font the game ships. Every label is laid out by these numbers, so the null,
// the SDL and a browser backend all give a text the same size; backends only draw it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/geometry.h"

namespace tl::engine {

struct GlyphAdvance {
  uint32_t codepoint;
  uint16_t advance;  ///< in font units
};

struct FontMetrics {
  const char* family;            ///< the family name a backend declares the font file under
  const char* file;              ///< asset-relative path of the font file
  int unitsPerEm;                ///< font units in one em (the font size)
  int ascent;                    ///< above the baseline, font units
  int descent;                   ///< below the baseline (positive), font units
  int lineGap;                   ///< extra space between lines, font units
  uint16_t missingAdvance;       ///< advance of the box drawn for a code point the font lacks
  const GlyphAdvance* advances;  ///< sorted by code point
  size_t advanceCount;
};

/// The shipped font's metrics, generated from the font file when the game is built.
const FontMetrics& shippedFont();
/// Advance of one code point in font units (the missing-glyph box for one the font lacks).
int glyphAdvance(const FontMetrics& font, uint32_t codepoint);
/// Width of the widest line and height of all lines of UTF-8 text at a font size (design units).
Size measureText(const FontMetrics& font, const std::string& text, float size);
/// Distance from the top of a line to its baseline at a font size.
float baselineOffset(const FontMetrics& font, float size);
/// Distance between the baselines of two lines at a font size.
float lineSpacing(const FontMetrics& font, float size);

}  // namespace tl::engine
