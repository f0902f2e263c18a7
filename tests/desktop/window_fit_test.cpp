// Where the window opens and where the picture sits in it: pure functions, no display needed.
#include "desktop/window_fit.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tl::desktop {

// Found by argument-dependent lookup when a check on two PixelRects fails, so gtest prints sizes
// and places instead of raw bytes. Inside the unnamed namespace that lookup would miss it.
std::ostream& operator<<(std::ostream& out, const PixelRect& r) {
  return out << r.w << "x" << r.h << " at (" << r.x << ", " << r.y << ")";
}

namespace {

const engine::Size kDesign{1024, 640};

TEST(WindowFit, TheWindowKeepsInsideTheUsableAreaWithTheGamesProportions) {
  struct Case {
    const char* name;
    PixelRect usable;
    float scale;
    PixelRect want;
  };
  // The side that runs out first sets the size. Under the panel the height of 770 does: 770 x 1.6
  // = 1232 wide, centred at x = (1280 - 1232) / 2 = 24. Scale 0.25 would give 256 x 160, so the
  // 512 x 320 minimum takes over. On the 400 x 300 display centring that minimum would put x at
  // -56; the place is held at 0.
  const Case cases[] = {
      {"scale 3 on a 1280 x 800 display", {0, 0, 1280, 800}, 3, {0, 0, 1280, 800}},
      {"scale 3 under a 30-pixel panel", {0, 30, 1280, 770}, 3, {24, 30, 1232, 770}},
      {"scale 1 fits as asked, centred", {0, 0, 1920, 1080}, 1, {448, 220, 1024, 640}},
      {"scale 1.5 fits as asked", {0, 0, 1920, 1080}, 1.5f, {192, 60, 1536, 960}},
      {"a tall display limits the width", {0, 0, 800, 1280}, 2, {0, 390, 800, 500}},
      {"a second display to the right", {1920, 0, 1280, 1024}, 2, {1920, 112, 1280, 800}},
      {"scale 0.25 grows to the minimum", {0, 0, 1920, 1080}, 0.25f, {704, 380, 512, 320}},
      {"below the minimum: its top left stays on the display",
       {0, 0, 400, 300},
       1,
       {0, 0, 512, 320}},
  };
  for (const Case& c : cases) EXPECT_EQ(fitWindow(c.usable, kDesign, c.scale), c.want) << c.name;
}

TEST(WindowFit, ThePictureKeepsItsProportionsWithBarsOrStretchesWhenAsked) {
  struct Case {
    const char* name;
    int w, h;
    bool stretch;
    PixelRect want;
  };
  // For 1001 x 999 the width limits: 640 x 1001 / 1024 = 625.6 rounds to 626, and the bar above,
  // (999 - 626) / 2 = 186.5, is cut to 186.
  const Case cases[] = {
      {"the design size", 1024, 640, false, {0, 0, 1024, 640}},
      {"twice the design size", 2048, 1280, false, {0, 0, 2048, 1280}},
      {"wider: bars at the sides", 1600, 640, false, {288, 0, 1024, 640}},
      {"taller: bars above and below", 1024, 1000, false, {0, 180, 1024, 640}},
      {"the smallest window", 512, 320, false, {0, 0, 512, 320}},
      {"an odd size rounds inside the window", 1001, 999, false, {0, 186, 1001, 626}},
      {"stretched", 1600, 640, true, {0, 0, 1600, 640}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitViewport(c.w, c.h, kDesign, c.stretch), c.want) << c.name;
}

TEST(WindowFit, PointsOnTheBarsLieOutsideTheDesignScreen) {
  const PixelRect viewport = fitViewport(1600, 640, kDesign, false);  // bars 288 wide
  struct Case {
    const char* name;
    float x, y;
    engine::Vec2 want;
  };
  // Window y grows downwards and design y upwards, hence 640 at the top. Points on a bar are not
  // clamped: 100 - 288 = -188 and 1500 - 288 = 1212 both miss the range 0 to 1024.
  const Case cases[] = {
      {"the picture's top left", 288, 0, {0, 640}},
      {"the picture's centre", 800, 320, {512, 320}},
      {"the left bar", 100, 320, {-188, 320}},
      {"the right bar", 1500, 320, {1212, 320}},
  };
  for (const Case& c : cases) {
    engine::Vec2 p = viewportToDesign(viewport, kDesign, c.x, c.y);
    EXPECT_FLOAT_EQ(p.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.want.y) << c.name;
  }
  // 80 pixels below the top are 160 units, so y is 640 - 160 = 480.
  engine::Vec2 half = viewportToDesign(fitViewport(512, 320, kDesign, false), kDesign, 256, 80);
  EXPECT_FLOAT_EQ(half.x, 512);
  EXPECT_FLOAT_EQ(half.y, 480) << "a half-size window maps its pixels to two design units";
}

}  // namespace
}  // namespace tl::desktop
