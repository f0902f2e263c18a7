/*
 * Draws small frames with the SDL renderer off screen and checks the pixels that come out. A test
 * fills a DrawList, the fixture renders it, saves it as a PNG and loads that back, and the test
 * then samples colours at design points. Images go through the process-wide TextureCache and are
 * found under the asset root, so the fixture points that root at a fresh folder before a test adds
 * any. Other tests watch how many text textures and scaled copies the backend keeps from frame to
 * frame, or compare a whole background with a reference drawn directly through SDL.
 */
#include "engine/backends/sdl2/sdl_render_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/draw_list.h"
#include "engine/core/file_io.h"
#include "engine/core/font_metrics.h"
#include "engine/core/log.h"
#include "engine/core/texture_cache.h"
#include "tests/harness/log_capture.h"

namespace tl::engine {
namespace {

// The channels are ints rather than bytes so that a difference between two colours can go negative
// before std::abs.
struct Rgb {
  int r, g, b;
};

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance = 3) {
  // The tolerance applies to each channel on its own and is inclusive: with 3, a channel wanted at
  // 255 may read 252 but not 251.
  if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
      std::abs(got.b - want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "saw (" << got.r << "," << got.g << "," << got.b << "), expected (" << want.r << ","
         << want.g << "," << want.b << ")";
}

class SdlRenderBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X characters, so this must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/tl_sdl_backend_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setLogToStderr(false);
    // The cache outlives a test, and more than one test adds a half.png from its own folder, so
    // entries from earlier tests must go first.
    TextureCache::getInstance().clear();
    setAssetRoot(dir_);
    // The font is copied into the scratch folder, so the test of a missing font can delete it
    // without touching the shipped one.
    std::string copyFont = "mkdir -p '" + dir_ + "/font' && cp '" + TIDELARK_ASSET_DIR + "/" +
                           shippedFont().file + "' '" + dir_ + "/font/'";
    ASSERT_EQ(std::system(copyFont.c_str()), 0) << copyFont;
    backend_ = SdlRenderBackend::createOffscreen();
    ASSERT_TRUE(backend_->isReady());
  }
  void TearDown() override {
    backend_.reset();
    if (shot_) SDL_FreeSurface(shot_);
    TextureCache::getInstance().clear();
    // SetUp switched this off for the whole process, so it is switched back on for whatever test
    // runs next.
    setLogToStderr(true);
    std::string cmd = "rm -rf '" + dir_ + "'";
    (void)std::system(cmd.c_str());
  }
  // Renders and reads the frame back through a PNG screenshot.
  void renderAndCapture(const DrawList& list) {
    backend_->render(list);
    std::string path = dir_ + "/shot.png";
    ASSERT_TRUE(backend_->saveScreenshot(path));
    // The fixture owns the last frame only. A second capture in the same test replaces it, and
    // TearDown frees the final one.
    if (shot_) SDL_FreeSurface(shot_);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // A loaded PNG can have another pixel layout; at() and shareWithin() read 32-bit ARGB words,
    // so the frame is converted first.
    shot_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    // at() flips rows with a fixed 639, which is right only for a frame 640 rows high.
    ASSERT_EQ(shot_->w, 1024);
    ASSERT_EQ(shot_->h, 640);
  }
  // A pixel of the frame at a design point (origin bottom left).
  Rgb at(float x, float y) const {
    // Design y grows upwards and surface rows grow downwards: y 10 reads row 629, and y 600 reads
    // row 39. There is no clamping, so a point must lie within 0 to 1023 and 0 to 639.
    int px = int(x), py = 639 - int(y);
    // The pitch is in bytes and may include padding, so the row step is pitch / 4 pixels and not
    // the width.
    uint32_t v = static_cast<uint32_t*>(shot_->pixels)[py * (shot_->pitch / 4) + px];
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
  }
  // A 4 x 2 image: the left half white, the right half black.
  const Texture* halfWhiteImage() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    auto* px = static_cast<uint32_t*>(s->pixels);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) px[y * (s->pitch / 4) + x] = x < 2 ? 0xFFFFFFFF : 0xFF000000;
    EXPECT_EQ(IMG_SavePNG(s, (dir_ + "/half.png").c_str()), 0);
    SDL_FreeSurface(s);
    // The name is relative to the asset root, which is the folder the image was just saved in. The
    // result can be null, so callers assert on it.
    return TextureCache::getInstance().addImage("half.png");
  }
  // Pixels of a rectangle (design units) that pass a test.
  template <class Test>
  int countIn(Rect r, Test pass) const {
    // Samples one point per design unit from the rectangle's origin, leaving out the far edges.
    // The rectangle must lie inside the frame, since at() does not check.
    int n = 0;
    for (float x = r.origin.x; x < r.getMaxX(); x += 1)
      for (float y = r.origin.y; y < r.origin.y + r.size.height; y += 1) n += pass(at(x, y));
    return n;
  }
  // Without a texture the quad is a plain filled box; with one, the colour acts as tint and
  // opacity. The source rectangle is left unset, and tests that want a crop fill it in.
  static DrawItem quad(Rect dest, Color4B color, uint32_t texture = 0) {
    DrawItem item;
    item.dest = dest;
    item.color = color;
    item.textureId = texture;
    return item;
  }
  // The size of 35 matches the one the tests pass to measureText, so a measured box fits the drawn
  // text. The colour stays at the item's default, which shows as white.
  static DrawItem text(const std::string& s, Rect dest) {
    DrawItem item;
    item.kind = DrawItem::Kind::Text;
    item.text = s;
    item.font = "Gurmukhi MN";
    item.fontSize = 35;
    item.dest = dest;
    return item;
  }

  std::string dir_;
  std::unique_ptr<SdlRenderBackend> backend_;
  SDL_Surface* shot_ = nullptr;
};

TEST_F(SdlRenderBackendTest, DesignOriginIsTheBottomLeftOfTheScreenshot) {
  DrawList list;
  list.clear = {0, 0, 255, 255};
  list.items.push_back(quad({0, 0, 100, 50}, {255, 0, 0, 255}));
  renderAndCapture(list);
  EXPECT_TRUE(near(at(10, 10), {255, 0, 0}));
  // This point reads row 39 of the screenshot. If the vertical axis were not flipped, the red box
  // would be up here instead.
  EXPECT_TRUE(near(at(10, 600), {0, 0, 255})) << "the top left stays clear";
  EXPECT_TRUE(near(at(150, 10), {0, 0, 255}));
}

TEST_F(SdlRenderBackendTest, BlendsByOpacityAndAddsParticles) {
  DrawList list;
  list.clear = {0, 0, 0, 255};
  list.items.push_back(quad({0, 0, 200, 200}, {255, 0, 0, 255}));
  list.items.push_back(quad({0, 0, 100, 100}, {0, 0, 255, 128}));  // half-transparent blue
  DrawItem glow = quad({100, 100, 100, 100}, {0, 255, 0, 255});
  glow.additive = true;
  list.items.push_back(glow);
  renderAndCapture(list);
  // An alpha of 128 is about 0.502, so the red falls to 255 * 0.498 = 127 and the blue reaches
  // 128.
  EXPECT_TRUE(near(at(50, 50), {127, 0, 128}, 4));
  EXPECT_TRUE(near(at(150, 150), {255, 255, 0})) << "additive green over red is yellow";
}

TEST_F(SdlRenderBackendTest, TexturesAreCroppedTintedAndMirrored) {
  const Texture* image = halfWhiteImage();
  ASSERT_NE(image, nullptr);
  DrawList list;
  list.clear = {0, 0, 255, 255};
  DrawItem whole = quad({0, 0, 400, 200}, {255, 255, 255, 255}, image->id);
  whole.source = {0, 0, 4, 2};
  DrawItem cropped = quad({0, 300, 200, 100}, {255, 255, 255, 255}, image->id);
  // Two of the four columns are taken, both white. Were the whole image drawn instead, the point
  // at x 180 below would fall in the black half, which would start at 100.
  cropped.source = {0, 0, 2, 2};  // a progress bar at 50 %: the left half only
  DrawItem tinted = quad({500, 0, 400, 200}, {0, 255, 0, 255}, image->id);
  tinted.source = {0, 0, 4, 2};
  // The width of -400 runs left from 900, so the quad covers 500 to 900 with the image's left edge
  // at 900. White is then expected near 850 and black near 550.
  DrawItem mirrored = quad({900, 300, -400, 200}, {255, 255, 255, 255}, image->id);
  mirrored.source = {0, 0, 4, 2};
  list.items = {whole, cropped, tinted, mirrored};
  renderAndCapture(list);
  EXPECT_TRUE(near(at(50, 100), {255, 255, 255}));
  EXPECT_TRUE(near(at(350, 100), {0, 0, 0}));
  EXPECT_TRUE(near(at(20, 350), {255, 255, 255}));
  EXPECT_TRUE(near(at(180, 350), {255, 255, 255})) << "the crop is stretched over the bar";
  EXPECT_TRUE(near(at(250, 350), {0, 0, 255})) << "nothing drawn past the bar";
  EXPECT_TRUE(near(at(550, 100), {0, 255, 0}));
  EXPECT_TRUE(near(at(550, 400), {0, 0, 0})) << "a negative width mirrors the image";
  EXPECT_TRUE(near(at(850, 400), {255, 255, 255}));
}

TEST_F(SdlRenderBackendTest, SpritesCrossingTheCanvasEdgeShowTheirVisiblePart) {
  const Texture* image = halfWhiteImage();
  ASSERT_NE(image, nullptr);
  DrawList list;
  list.clear = {0, 0, 255, 255};
  // Each 800 wide, half off the screen: the straight one shows its black half, the mirrored one
  // its white half; the third crosses the top and the right edge at once.
  DrawItem straight = quad({-400, 0, 800, 200}, {255, 255, 255, 255}, image->id);
  straight.source = {0, 0, 4, 2};
  // It also spans -400 to 400, but with the image's left edge at 400, so the visible part is the
  // white half. The crop has to take the opposite side of the source from the straight one.
  DrawItem mirrored = quad({400, 250, -800, 200}, {255, 255, 255, 255}, image->id);
  mirrored.source = {0, 0, 4, 2};
  // It spans 624 to 1424 and 540 to 740; the visible part ends at 1024 and 640, which is just the
  // white half.
  DrawItem corner = quad({624, 540, 800, 200}, {255, 255, 255, 255}, image->id);
  corner.source = {0, 0, 4, 2};
  // It ends at x -100, wholly outside the canvas, and must leave no red behind.
  DrawItem gone = quad({-900, 0, 800, 200}, {255, 0, 0, 255}, image->id);
  list.items = {straight, mirrored, corner, gone};
  renderAndCapture(list);
  EXPECT_TRUE(near(at(10, 100), {0, 0, 0}));
  EXPECT_TRUE(near(at(390, 100), {0, 0, 0}));
  EXPECT_TRUE(near(at(450, 100), {0, 0, 255})) << "nothing past the sprite's right edge";
  EXPECT_TRUE(near(at(10, 350), {255, 255, 255}));
  EXPECT_TRUE(near(at(390, 350), {255, 255, 255}));
  EXPECT_TRUE(near(at(630, 630), {255, 255, 255}));
  EXPECT_TRUE(near(at(1020, 630), {255, 255, 255}));
  EXPECT_TRUE(near(at(620, 630), {0, 0, 255}));
}

TEST_F(SdlRenderBackendTest, ImagesWithoutAlphaStillFadeAndTint) {
  // A 24-bit surface makes a PNG without an alpha channel, so any fading must come from the item's
  // colour alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 24, SDL_PIXELFORMAT_RGB24);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  ASSERT_EQ(IMG_SavePNG(s, (dir_ + "/opaque.png").c_str()), 0);
  SDL_FreeSurface(s);
  const Texture* image = TextureCache::getInstance().addImage("opaque.png");
  ASSERT_NE(image, nullptr);
  DrawList list;
  list.clear = {0, 0, 255, 255};
  list.items = {quad({0, 0, 300, 200}, {255, 255, 255, 255}, image->id),
                quad({400, 0, 300, 200}, {255, 255, 255, 128}, image->id),
                quad({-200, 300, 600, 200}, {255, 0, 0, 255}, image->id)};
  renderAndCapture(list);
  EXPECT_TRUE(near(at(150, 100), {255, 255, 255}));
  // White at alpha 128 over blue gives 255 * 0.502 = 128 in red and green, while blue stays full.
  EXPECT_TRUE(near(at(550, 100), {128, 128, 255}, 4)) << "half opacity blends over the clear";
  EXPECT_TRUE(near(at(200, 400), {255, 0, 0})) << "the tint holds";
}

TEST_F(SdlRenderBackendTest, TextIsDrawnAndCachedUntilItChanges) {
  Size size = measureText(shippedFont(), "SCORE 123", 35);

  DrawList list;
  list.clear = {0, 0, 0, 255};
  list.items.push_back(text("SCORE 123", {100, 100, size.width, size.height}));
  renderAndCapture(list);
  EXPECT_EQ(backend_->cachedTextCount(), 1u);
  int lit = 0;
  for (float x = 100; x < 100 + size.width; x += 1)
    for (float y = 100; y < 100 + size.height; y += 1) lit += at(x, y).r > 128;
  EXPECT_GT(lit, 50) << "white text shows on black";
  EXPECT_TRUE(near(at(50, 50), {0, 0, 0}));

  backend_->render(list);
  EXPECT_EQ(backend_->cachedTextCount(), 1u) << "the same text reuses its texture";
  list.items[0].text = "SCORE 124";
  backend_->render(list);
  EXPECT_EQ(backend_->cachedTextCount(), 1u) << "a changed text drops the old texture";
  // The first text is recoloured in the same frame that adds a second one. The count of 2 shows
  // that the old colour leaves no extra entry behind.
  list.items[0].color = {255, 0, 0, 255};
  list.items.push_back(text("HIGHSCORE", {100, 300, 200, 40}));
  backend_->render(list);
  EXPECT_EQ(backend_->cachedTextCount(), 2u);
  // A frame without text must empty the cache: entries last only while frames keep drawing them.
  list.items.clear();
  backend_->render(list);
  EXPECT_EQ(backend_->cachedTextCount(), 0u);
}

TEST_F(SdlRenderBackendTest, AnOutlineSurroundsTheTextOutsideItsBox) {
  Size size = measureText(shippedFont(), "888", 35);
  DrawList list;
  list.clear = {255, 255, 255, 255};
  list.items.push_back(text("888", {100, 100, size.width, size.height}));
  list.items[0].color = {255, 255, 0, 255};
  renderAndCapture(list);
  // The measured box widened by 5 units on each side, which leaves room for the outline of 3.
  const Rect around{95, 95, size.width + 10, size.height + 10};
  // Yellow and white both have full red, and so does any blend of them at the glyph edges. Red
  // below 64 can therefore come only from the outline.
  EXPECT_EQ(countIn(around, [](Rgb p) { return p.r < 64; }), 0)
      << "no outline: nothing dark on white";

  list.items[0].outlineColor = {0, 0, 0, 255};
  list.items[0].outlineWidth = 3;
  renderAndCapture(list);
  EXPECT_GT(countIn(around, [](Rgb p) { return p.r < 64; }), 200)
      << "a black outline around the yellow glyphs";
  EXPECT_GT(countIn(around, [](Rgb p) { return p.r > 200 && p.g > 200 && p.b < 64; }), 100)
      << "the fill stays";
  // This strip runs from x 85 to 90, which is 10 to 15 units left of the text box at 100.
  EXPECT_EQ(countIn({around.origin.x - 10, 95, 5, size.height}, [](Rgb p) { return p.r < 200; }), 0)
      << "the outline keeps to a few pixels beyond the box";
}

TEST_F(SdlRenderBackendTest, WithoutTheFontFileTextIsSkippedAndSaidOnce) {
  std::string cmd = "rm -f '" + dir_ + "/" + shippedFont().file + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Capturing starts before the first text is drawn. Two texts in two frames then give four
  // occasions to complain, of which only one may reach the log.
  tl::test::LogCapture capture;
  DrawList list;
  list.clear = {0, 0, 0, 255};
  list.items.push_back(text("SCORE", {100, 100, 100, 40}));
  list.items.push_back(text("HEART", {100, 300, 100, 40}));
  renderAndCapture(list);
  backend_->render(list);
  std::vector<std::string> log = capture.take();
  int lines = 0;
  for (const std::string& line : log) lines += line.find("font: cannot open") != std::string::npos;
  EXPECT_EQ(lines, 1) << "one line for the missing font";
  // The point lies inside the first text's box, so it also shows that no placeholder is drawn
  // there.
  EXPECT_TRUE(near(at(120, 120), {0, 0, 0}));
}

// The share of pixels whose channels all lie within the tolerance of the other frame's.
double shareWithin(SDL_Surface* a, SDL_Surface* b, int tolerance) {
  // Both surfaces must be 32-bit ARGB, and b at least as large as a, because a's size drives both
  // loops.
  long same = 0;
  for (int y = 0; y < a->h; ++y)
    for (int x = 0; x < a->w; ++x) {
      uint32_t p = static_cast<uint32_t*>(a->pixels)[y * (a->pitch / 4) + x];
      uint32_t q = static_cast<uint32_t*>(b->pixels)[y * (b->pitch / 4) + x];
      bool near = true;
      // The shifts cover blue, green and red; alpha is ignored. One channel out of tolerance rules
      // the pixel out: with 2, values 100 and 102 agree but 100 and 103 do not.
      for (int shift : {0, 8, 16})
        near = near && std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)) <= tolerance;
      same += near;
    }
  return double(same) / double(a->w * a->h);
}

// The background as drawn before it was scaled once: decoded as it is, cropped to the canvas
// and stretched by the renderer in every frame.
SDL_Surface* scaledEveryFrame(const std::string& file, SDL_FRect dest) {
  // The software renderer draws straight into this surface, which is returned, so the caller must
  // free it.
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 1024, 640, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  // SDL reads this hint when a texture is created, so it has to be set before the image is loaded.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Texture* texture = IMG_LoadTexture(renderer, file.c_str());
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  SDL_Rect src{0, 0, 0, 0};
  SDL_QueryTexture(texture, nullptr, nullptr, &src.w, &src.h);
  // The call shrinks both rectangles in place to the visible part, and its result tells whether
  // there is anything to draw.
  if (cropToCanvas(&src, &dest, SDL_FLIP_NONE, {1024, 640}))
    SDL_RenderCopyExF(renderer, texture, &src, &dest, 0, nullptr, SDL_FLIP_NONE);
  // SDL may queue draw calls; presenting carries them out, so the canvas is complete before anyone
  // reads it.
  SDL_RenderPresent(renderer);
  // Destroying a renderer also frees its textures, so the texture has to go first.
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  return canvas;
}

TEST_F(SdlRenderBackendTest, TheBackgroundScaledOnceLooksAsScaledEveryFrame) {
  const std::string file = std::string(TIDELARK_ASSET_DIR) + "/image/background_sea2.png";
  std::string copy = "mkdir -p '" + dir_ + "/image' && cp '" + file + "' '" + dir_ + "/image/'";
  ASSERT_EQ(std::system(copy.c_str()), 0) << copy;
  const Texture* sea = TextureCache::getInstance().addImage("image/background_sea2.png");
  ASSERT_NE(sea, nullptr);
  // Where the scrolling course puts it: 2272 wide, stretched to 648 rows, at several offsets,
  // with the whole image as its source rectangle (as sprites draw) or none.
  for (float x : {0.0f, -1200.0f, -2272.0f + 1024.0f, -517.0f}) {
    DrawList list;
    list.items = {quad({x, 0, 2272, 648}, {255, 255, 255, 255}, sea->id)};
    if (x != 0) list.items[0].source = {0, 0, 2272, 540};
    renderAndCapture(list);
    // The course moves the image, but its scaled size stays 2272 by 648, so a new offset must not
    // add another copy.
    EXPECT_EQ(backend_->scaledCopyCount(), 1u) << x;
    // The reference counts y from the top: a quad 648 high standing on the bottom edge of 640 rows
    // starts at 640 - 648 = -8.
    SDL_Surface* before = scaledEveryFrame(file, {x, -8, 2272, 648});
    // Cut at the canvas edge to whole source rows, the old stretch ran a fraction of a pixel
    // off the exact one; the difference shows along sharp edges only.
    const double close = shareWithin(before, shot_, 2), near = shareWithin(before, shot_, 16);
    // Of the 655360 pixels at most 6553 may differ by more than 2, and by the next check at most
    // 655 by more than 16.
    EXPECT_GE(close, 0.99) << "at x " << x << ": " << close * 100 << " % of pixels within 2";
    EXPECT_GE(near, 0.999) << "at x " << x << ": " << near * 100 << " % of pixels within 16";
    SDL_FreeSurface(before);
  }
  backend_->render({});
  EXPECT_EQ(backend_->scaledCopyCount(), 0u) << "a copy no frame draws is let go";
}

TEST_F(SdlRenderBackendTest, AnUndecodableTextureDrawsNothing) {
  // A PNG header with a valid size and no image data behind it.
  const unsigned char bytes[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0,
                                 13,   'I', 'H', 'D', 'R',  0,    0,    0,    4, 0, 0,
                                 0,    2,   8,   6,   0,    0,    0,    0,    0, 0, 0};
  FILE* f = std::fopen((dir_ + "/broken.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  const Texture* broken = TextureCache::getInstance().addImage("broken.png");
  // The cache may refuse the file when it is added, and then no texture exists for the backend to
  // fail on.
  if (!broken) GTEST_SKIP() << "the texture cache already refuses this file";
  DrawList list;
  list.clear = {0, 0, 255, 255};
  list.items.push_back(quad({0, 0, 100, 100}, {255, 255, 255, 255}, broken->id));
  renderAndCapture(list);
  renderAndCapture(list);  // the failure is remembered, not retried every frame
  // The clear colour where the quad would be shows that the frame was still completed around the
  // failed item.
  EXPECT_TRUE(near(at(50, 50), {0, 0, 255}));
}

}  // namespace
}  // namespace tl::engine
