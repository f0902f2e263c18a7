// Sprites, labels, the texture cache, progress bars, parallax and particles.
#include <cmath>

#include "engine/core/font_metrics.h"
#include "engine_fixture.h"

namespace tl::engine::test {
namespace {

// Looks for the piece anywhere in a line, so a test depends on the path or phrase it names and not
// on the wording around it.
bool logHas(const std::vector<std::string>& lines, const std::string& piece) {
  for (const std::string& l : lines) {
    if (l.find(piece) != std::string::npos) return true;
  }
  return false;
}

TEST_F(EngineTest, TextureCacheReadsEachFileOnceAndLogsAMissingOneOnce) {
  TextureCache& cache = TextureCache::getInstance();
  const Texture* a = cache.addImage("image/a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 40);
  EXPECT_EQ(a->height, 20);
  EXPECT_EQ(cache.addImage("image/a.png"), a);
  EXPECT_EQ(cache.byId(a->id), a);
  EXPECT_EQ(cache.fileReads(), 1);
  // Drops what was logged so far, so the single line counted below can only come from the two
  // failed lookups.
  log_->take();
  EXPECT_EQ(cache.addImage("image/nope.png"), nullptr);
  EXPECT_EQ(cache.addImage("image/nope.png"), nullptr);
  std::vector<std::string> lines = log_->take();
  EXPECT_EQ(lines.size(), 1u) << "one line per missing path";
  EXPECT_TRUE(logHas(lines, "image/nope.png"));
  // One read for a.png and one attempt at nope.png. The repeated lookups of both paths add
  // nothing.
  EXPECT_EQ(cache.fileReads(), 2) << "a missing file is not read again";
}

TEST_F(EngineTest, NonPngFileIsRefusedAndSpriteStaysEmpty) {
  // The name ends in .png but the bytes are plain text, so the refusal has to come from the
  // content and not from the extension.
  FILE* f = std::fopen((assetDir_ + "/image/text.png").c_str(), "wb");
  std::fputs("not an image at all, just text", f);
  std::fclose(f);
  log_->take();
  Sprite* s = Sprite::create("image/text.png");
  ASSERT_NE(s, nullptr) << "the game goes on with an empty sprite";
  EXPECT_EQ(s->getContentSize(), Size(0, 0));
  EXPECT_EQ(s->getTexture(), nullptr);
  EXPECT_TRUE(logHas(log_->take(), "image/text.png"));
}

TEST_F(EngineTest, SpriteSizeComesFromItsImageAndFollowsSetTexture) {
  Sprite* s = Sprite::create("image/a.png");
  EXPECT_EQ(s->getContentSize(), Size(40, 20));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
  s->setTexture("image/b.png");
  EXPECT_EQ(s->getContentSize(), Size(10, 30));
  // An image that cannot be loaded must clear the size. Keeping the previous 10 by 30 would leave
  // an invisible sprite that still takes up room in layout and contacts.
  s->setTexture("image/none.png");
  EXPECT_EQ(s->getContentSize(), Size(0, 0));
}

TEST_F(EngineTest, LabelSizeComesFromTheShippedFontOnEveryBackend) {
  const FontMetrics& font = shippedFont();
  // Font units become pixels as size * units / unitsPerEm. The expected sizes are worked out from
  // the font's own numbers, so they follow the font if it is replaced.
  const float lineHeight = 20.0f * float(font.ascent + font.descent) / float(font.unitsPerEm);
  // Width of the box that stands for a character the font lacks, at size 20.
  const float box = 20.0f * float(font.missingAdvance) / float(font.unitsPerEm);
  Label* plain = Label::createWithSystemFont("12345", "Gurmukhi MN", 20);
  EXPECT_FLOAT_EQ(plain->getContentSize().height, lineHeight);
  Label* other = Label::createWithSystemFont("12345", "Any Other Font", 20);
  EXPECT_EQ(other->getContentSize(), plain->getContentSize()) << "every family is the shipped one";
  EXPECT_LT(Label::createWithSystemFont("iiii", "Gurmukhi MN", 20)->getContentSize().width,
            Label::createWithSystemFont("WWWW", "Gurmukhi MN", 20)->getContentSize().width)
      << "proportional advances, not a width per character";

  struct TextCase {
    const char* name;
    const char* text;
    float width, height;
  };
  // Well-formed UTF-8 takes one box per code point, so six bytes in two sequences of three give
  // two boxes. Broken input takes one box per byte: the stray \x80, then \xE2 and \x82 of the
  // unfinished sequence, make three. Empty text has no height either, not one blank line.
  const TextCase cases[] = {
      {"two code points the font lacks, not six bytes", "\xED\x95\x9C\xEA\xB8\x80", 2 * box,
       lineHeight},
      {"a stray continuation byte and a cut-off lead byte", "\x80\xE2\x82", 3 * box, lineHeight},
      {"empty", "", 0, 0},
  };
  for (const TextCase& c : cases) {
    Label* l = Label::createWithSystemFont(c.text, "Gurmukhi MN", 20);
    EXPECT_FLOAT_EQ(l->getContentSize().width, c.width) << c.name;
    EXPECT_FLOAT_EQ(l->getContentSize().height, c.height) << c.name;
  }
  Label* twoLines = Label::createWithSystemFont("12345\n1", "Gurmukhi MN", 20);
  // The widest line sets the width, here the first. The height grows by one line spacing, not by a
  // second full line height.
  EXPECT_FLOAT_EQ(twoLines->getContentSize().width, plain->getContentSize().width);
  EXPECT_FLOAT_EQ(twoLines->getContentSize().height, lineHeight + lineSpacing(font, 20));

  NullRenderBackend null;
  director()->setRenderBackend(&null);
  Label* measured = Label::createWithSystemFont("12345", "Gurmukhi MN", 20);
  EXPECT_EQ(measured->getContentSize(), plain->getContentSize()) << "a backend changes nothing";
  // The backend is a local object, so the director must let go of its pointer before the test
  // returns.
  director()->setRenderBackend(nullptr);
}

TEST_F(EngineTest, LabelOutlineContrastsWithItsFillAndScalesWithTheNode) {
  struct OutlineCase {
    const char* name;
    Color3B fill;
    Color3B outline;
  };
  const OutlineCase cases[] = {
      {"orange", Color3B::orange(), Color3B::black()},
      {"red", Color3B::red(), Color3B::black()},
      {"magenta", Color3B::magenta(), Color3B::black()},
      {"white", Color3B::white(), Color3B::black()},
      {"blue", Color3B::blue(), Color3B::white()},
      {"black", Color3B::black(), Color3B::white()},
  };
  for (const OutlineCase& c : cases) {
    // Each case starts from an empty director, so the draw list holds this label alone. The
    // pointer to the stage from before the reset is dropped with it.
    Director::getInstance()->reset();
    stage_ = nullptr;
    Label* l = Label::createWithSystemFont("7", "Gurmukhi MN", 30);
    l->setColor(c.fill);
    l->setOutline(3);
    l->setScale(2);
    l->setOpacity(128);
    stage()->addChild(l);
    const DrawList& list = director()->buildDrawList();
    ASSERT_EQ(list.items.size(), 1u) << c.name;
    const DrawItem& it = list.items[0];
    // The outline takes the alpha of the fill, so a label at opacity 128 fades as a whole instead
    // of leaving a solid outline around a faint digit.
    EXPECT_EQ(it.outlineColor, (Color4B{c.outline.r, c.outline.g, c.outline.b, it.color.a}))
        << c.name;
    // The scale of 2 is already worked into the item: outline 3 becomes 6 and font size 30 becomes
    // 60. The baseline is therefore computed for 60 as well.
    EXPECT_FLOAT_EQ(it.outlineWidth, 6) << c.name;
    EXPECT_FLOAT_EQ(it.fontSize, 60) << c.name;
    EXPECT_FLOAT_EQ(it.baseline, baselineOffset(shippedFont(), 60)) << c.name;
    EXPECT_EQ(it.font, shippedFont().family) << c.name;
  }
  Label* l = Label::createWithSystemFont("7", "Gurmukhi MN", 30);
  const Size plain = l->getContentSize();
  // NaN compares false with everything, so a plain test for a width below zero would let it
  // through. All three values must read back as 0.
  for (float width : {0.0f, -2.0f, std::nanf("")}) {
    l->setOutline(width);
    EXPECT_EQ(l->getOutlineWidth(), 0) << "no outline for " << width;
  }
  l->setOutline(3);
  EXPECT_EQ(l->getContentSize(), plain) << "the outline leaves the layout alone";
}

// A bar setting and the two rectangles it should give. The source counts y downward from the top
// of the image, while the destination counts it upward from the bar's lower edge.
struct BarCase {
  const char* name;
  Vec2 midpoint, rate;
  float percent;
  Rect source, dest;  // dest relative to the bar's lower left corner
};

TEST_F(EngineTest, ProgressBarDrawsTheUncoveredPartOfItsImage) {
  // The image is 200 by 10. At 25 percent along x, 50 pixels show: from 0 with the midpoint at the
  // left, from 200 - 50 = 150 with it at the right. At 50 percent along y the lower half shows,
  // which is source y 5 but destination y 0. A percentage of 250 draws the same as 100.
  const BarCase cases[] = {
      {"from the left", {0, 0.5f}, {1, 0}, 25, {0, 0, 50, 10}, {0, 0, 50, 10}},
      {"from the right", {1, 0.5f}, {1, 0}, 25, {150, 0, 50, 10}, {150, 0, 50, 10}},
      {"full", {0, 0}, {1, 0}, 100, {0, 0, 200, 10}, {0, 0, 200, 10}},
      {"clamped above", {0, 0}, {1, 0}, 250, {0, 0, 200, 10}, {0, 0, 200, 10}},
      {"from the bottom", {0, 0}, {0, 1}, 50, {0, 5, 200, 5}, {0, 0, 200, 5}},
  };
  for (const BarCase& c : cases) {
    Director::getInstance()->reset();
    stage_ = nullptr;
    ProgressTimer* bar = ProgressTimer::create("image/bar.png");
    bar->setMidpoint(c.midpoint);
    bar->setBarChangeRate(c.rate);
    bar->setPercentage(c.percent);
    // With the anchor at the lower left, the bar's corner lies on the stage origin and the
    // destination can be compared without an offset.
    bar->setAnchorPoint({0, 0});
    stage()->addChild(bar);
    const DrawList& list = director()->buildDrawList();
    ASSERT_EQ(list.items.size(), 1u) << c.name;
    const DrawItem& it = list.items[0];
    EXPECT_FLOAT_EQ(it.source.origin.x, c.source.origin.x) << c.name;
    EXPECT_FLOAT_EQ(it.source.origin.y, c.source.origin.y) << c.name;
    EXPECT_FLOAT_EQ(it.source.size.width, c.source.size.width) << c.name;
    EXPECT_FLOAT_EQ(it.source.size.height, c.source.size.height) << c.name;
    EXPECT_FLOAT_EQ(it.dest.origin.x, c.dest.origin.x) << c.name;
    EXPECT_FLOAT_EQ(it.dest.origin.y, c.dest.origin.y) << c.name;
    EXPECT_FLOAT_EQ(it.dest.size.width, c.dest.size.width) << c.name;
  }
  ProgressTimer* empty = ProgressTimer::create("image/bar.png");
  // The lower clamp is checked on the stored value, as a bar at zero has no visible part to
  // compare.
  empty->setPercentage(-5);
  EXPECT_EQ(empty->getPercentage(), 0);
}

TEST_F(EngineTest, ParallaxChildIsDrawnAtOffsetPlusHolderPositionTimesRatio) {
  ParallaxNode* holder = ParallaxNode::create();
  Sprite* far = Sprite::create("image/a.png");
  far->setAnchorPoint({0, 0});
  holder->addChild(far, 0, {0.5f, 0}, {100, 40});
  stage()->addChild(holder);
  // The holder moves after the child was added and no tick follows, so the offset has to be worked
  // out from the holder's position at drawing time.
  holder->setPosition(-200, 30);
  const DrawList& list = director()->buildDrawList();
  ASSERT_EQ(list.items.size(), 1u);
  EXPECT_FLOAT_EQ(list.items[0].dest.origin.x, 100 - 100) << "offset + (-200 * 0.5)";
  EXPECT_FLOAT_EQ(list.items[0].dest.origin.y, 40) << "a zero ratio ignores the holder's y";
  far->removeFromParent();
  tick();  // the freed child leaves no entry behind
  EXPECT_TRUE(director()->buildDrawList().items.empty());
}

TEST_F(EngineTest, ParticleBurstEndsInvisibleButStaysInItsParent) {
  ParticleSystem* p = ParticleSystem::createRadialBurst();
  p->setTexture("image/b.png");
  p->setDuration(0.5f);
  p->setLife(1.0f);
  // Without variation each particle lives exactly one second, which fixes the moment the last one
  // must be gone.
  p->setLifeVar(0);
  p->setGravity({0, 0});
  p->setAngle(0);
  p->setStartColor({1, 0, 0, 1});
  p->setTag(1000);
  stage()->addChild(p, 9);
  tick(6);
  EXPECT_GT(p->getParticleCount(), 0);
  EXPECT_FALSE(director()->buildDrawList().items.empty());
  const DrawItem& newest = director()->buildDrawList().items.back();
  EXPECT_GT(newest.color.r, 240) << "starts in the start colour";
  EXPECT_EQ(newest.color.g, 0);
  EXPECT_EQ(newest.textureId, TextureCache::getInstance().addImage("image/b.png")->id);
  // 36 ticks, or 0.6 s, have now passed, just beyond the 0.5 s of emission.
  tick(30);
  EXPECT_FALSE(p->isActive()) << "emission ends with the duration";
  // Now 96 ticks, or 1.6 s. The last particle is born by 0.5 s and lives 1 s, so none can be left
  // after 1.5 s.
  tick(60);
  EXPECT_EQ(p->getParticleCount(), 0);
  EXPECT_TRUE(director()->buildDrawList().items.empty());
  EXPECT_EQ(stage()->getChildByTag(1000), p) << "no automatic removal";
}

// Runs the same burst twice from a reset director and compares the hashes of the draw lists after
// 20 ticks. They agree only if the second burst gets the same random values as the first.
TEST_F(EngineTest, ParticlesAreTheSameEveryRun) {
  auto run = [this] {
    Director::getInstance()->reset();
    stage_ = nullptr;
    ParticleSystem* p = ParticleSystem::createRadialBurst();
    p->setPosition(300, 300);
    stage()->addChild(p);
    tick(20);
    return director()->buildDrawList().hash();
  };
  uint64_t first = run();
  srand48(1);  // the game's generator does not influence particles
  EXPECT_EQ(run(), first);
}

TEST_F(EngineTest, AudioEngineRecordsForwardsAndTracksPreloads) {
  NullAudioBackend backend;
  AudioEngine& audio = AudioEngine::getInstance();
  audio.setBackend(&backend);
  audio.preloadEffect("sound/coin.wav");
  audio.playEffect("sound/coin.wav");
  audio.preloadBackgroundMusic("sound/bgm_bubble.wav");
  audio.playBackgroundMusic("sound/bgm_bubble.wav", true);
  audio.pauseBackgroundMusic();
  // The backend is a local object, so the audio engine must drop it before the test ends. The
  // calls made from here on are still recorded, without a backend to receive them.
  audio.setBackend(nullptr);
  EXPECT_TRUE(audio.isEffectPreloaded("sound/coin.wav"));
  EXPECT_TRUE(audio.isMusicPreloaded("sound/bgm_bubble.wav"));
  std::vector<AudioCall> calls = audio.takeCalls();
  ASSERT_EQ(calls.size(), 5u);
  // The record keeps the order of the calls, preloads included: index 1 is the effect and index 3
  // the music.
  EXPECT_EQ(calls[1].op, "playEffect");
  EXPECT_EQ(calls[1].pitch, 1);
  EXPECT_EQ(calls[3].op, "playMusic");
  EXPECT_TRUE(calls[3].loop);
  EXPECT_EQ(backend.calls().size(), 5u);
  EXPECT_TRUE(audio.takeCalls().empty());
  // 5000 stops and one effect are 5001 calls. The record holds 4096, so the oldest 905 fall out.
  for (int i = 0; i < 5000; ++i) audio.stopBackgroundMusic();
  audio.playEffect("sound/coin.wav");
  EXPECT_EQ(audio.calls().size(), 4096u) << "the record is bounded";
  EXPECT_EQ(audio.calls().back().op, "playEffect") << "the newest call is kept last";
  calls = audio.takeCalls();
  ASSERT_EQ(calls.size(), 4096u);
  // A take gives the oldest remaining call first, also after the record has overflowed: the stops
  // lead and the effect closes the list.
  EXPECT_EQ(calls.front().op, "stopMusic");
  EXPECT_EQ(calls.back().op, "playEffect");
  audio.playEffect("sound/coin.wav");
  EXPECT_EQ(audio.takeCalls().size(), 1u) << "a take empties the record";
}

// The level is Error, yet a plain line and a warning both reach the capture. Tests can therefore
// check messages whatever the level is.
TEST(Log, LevelsFilterStderrButCaptureKeepsEverything) {
  tl::test::LogCapture capture;
  setLogLevel(LogLevel::Error);
  log("lack of coins.");
  logAt(LogLevel::Warn, "value %d", -3);
  std::vector<std::string> lines = capture.take();
  EXPECT_EQ(lines, (std::vector<std::string>{"lack of coins.", "value -3"}));
  // A logger that formats into a small fixed buffer would cut this line short.
  std::string longLine(2000, 'x');
  log("%s", longLine.c_str());
  EXPECT_EQ(capture.take().at(0).size(), 2000u) << "long lines are not cut";
  LogLevel level;
  EXPECT_TRUE(parseLogLevel("warn", &level));
  EXPECT_EQ(level, LogLevel::Warn);
  // An unknown name is reported through the return value, so callers must check it before they use
  // the level.
  EXPECT_FALSE(parseLogLevel("loud", &level));
}

}  // namespace
}  // namespace tl::engine::test
