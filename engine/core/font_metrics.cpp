// Font metrics: text size from the shipped font's advances, one UTF-8 line after another.
#include "engine/core/font_metrics.h"

#include <algorithm>

namespace tl::engine {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The code point starting at text[*at]; a malformed sequence yields one replacement character
// per bad byte, as a renderer shows it.
uint32_t nextCodepoint(const std::string& text, size_t* at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(*at);
  size_t length = lead < 0x80           ? 1
                  : (lead >> 5) == 0x6  ? 2
                  : (lead >> 4) == 0xE  ? 3
                  : (lead >> 3) == 0x1E ? 4
                                        : 0;
  // Length 0 marks a byte that cannot start a sequence: a stray continuation byte (0x80 to 0xBF)
  // or 0xF8 and above. A sequence cut off by the end of the text is treated the same way, so a
  // final E2 82 gives two replacement characters.
  if (length == 0 || *at + length > text.size()) {
    ++*at;
    return lead < 0x80 ? lead : kReplacement;
  }
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
  // E2 82 AC starts as 0x2, becomes 0x82 and ends as 0x20AC.
  uint32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    // Only the lead byte is consumed here, so C3 41 yields a replacement character and then still
    // the letter A.
    if ((byte(*at + i) & 0xC0) != 0x80) {
      ++*at;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(*at + i) & 0x3F);
  }
  *at += length;
  return cp;
}

}  // namespace

// Binary search, so the advances must stay sorted by code point.
int glyphAdvance(const FontMetrics& font, uint32_t codepoint) {
  const GlyphAdvance* end = font.advances + font.advanceCount;
  const GlyphAdvance* it =
      std::lower_bound(font.advances, end, codepoint,
                       [](const GlyphAdvance& g, uint32_t cp) { return g.codepoint < cp; });
  return it != end && it->codepoint == codepoint ? it->advance : font.missingAdvance;
}

// Advances are summed as whole font units and scaled once at the end, so no rounding builds up
// along a line. A trailing newline counts as one more, empty line.
Size measureText(const FontMetrics& font, const std::string& text, float size) {
  if (text.empty()) return {0, 0};
  long widest = 0, current = 0;
  int lines = 1;
  for (size_t at = 0; at < text.size();) {
    const uint32_t cp = nextCodepoint(text, &at);
    if (cp == '\n') {
      widest = std::max(widest, current);
      current = 0;
      ++lines;
    } else {
      current += glyphAdvance(font, cp);
    }
  }
  widest = std::max(widest, current);
  const float em = size / float(font.unitsPerEm);
  // The line gap counts only between lines. With ascent 900, descent 300, gap 100, 1000 units per
  // em and size 20, two lines take 24 + 26 = 50.
  const float height =
      float(font.ascent + font.descent) * em + float(lines - 1) * lineSpacing(font, size);
  return {float(widest) * em, height};
}

float baselineOffset(const FontMetrics& font, float size) {
  return float(font.ascent) * size / float(font.unitsPerEm);
}

float lineSpacing(const FontMetrics& font, float size) {
  return float(font.ascent + font.descent + font.lineGap) * size / float(font.unitsPerEm);
}

}  // namespace tl::engine
