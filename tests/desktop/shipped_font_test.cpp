// The shipped font is a cut of the whole one: every character a label can draw (printable ASCII)
// is still in it, with the whole font's advance, and kerning between two of them is kept, so a
// label rendered from the cut is the label the core measured from the whole font.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/font_metrics.h"

namespace {

struct Font {
  explicit Font(const std::string& path) : font(TTF_OpenFont(path.c_str(), 30)) {}
  ~Font() {
    if (font) TTF_CloseFont(font);
  }
  TTF_Font* font;
};

TEST(ShippedFont, KeepsEveryPrintableCharacterAsTheWholeFontHasIt) {
  ASSERT_EQ(TTF_Init(), 0);
  {
    const Font cut(std::string(TIDELARK_ASSET_DIR) + "/" + tl::engine::shippedFont().file);
    const Font whole(TIDELARK_FONT_FILE);
    ASSERT_NE(cut.font, nullptr);
    ASSERT_NE(whole.font, nullptr);
    for (Uint16 c = 0x20; c <= 0x7E; ++c) {
      EXPECT_NE(TTF_GlyphIsProvided(cut.font, c), 0) << "character " << c << " was cut";
      int cutAdvance = -1, wholeAdvance = -2;
      TTF_GlyphMetrics(cut.font, c, nullptr, nullptr, nullptr, nullptr, &cutAdvance);
      TTF_GlyphMetrics(whole.font, c, nullptr, nullptr, nullptr, nullptr, &wholeAdvance);
      EXPECT_EQ(cutAdvance, wholeAdvance) << "character " << c;
    }
    for (const char* text : {"Total : 12345 m", "Lv : 37", "LOADING...", "AV To Wa", "100%"}) {
      int cutW = 0, wholeW = 0, h = 0;
      TTF_SizeUTF8(cut.font, text, &cutW, &h);
      TTF_SizeUTF8(whole.font, text, &wholeW, &h);
      EXPECT_EQ(cutW, wholeW) << text;
    }
  }
  TTF_Quit();
}

}  // namespace
