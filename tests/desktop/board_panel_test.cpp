// The ranking panel and the volume sign, drawn by the session over the game: the host's
// leaderboard call opens the panel (its log line kept), the game stands still under it, its
// buttons and the back key act on it alone, and it shows the board or "offline" and the
// achievements from the host's record. A volume key shows its sign for about a second.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backends/null/null_backend.h"
#include "engine/core/engine.h"
#include "host/host_bridge.h"
#include "session/device.h"
#include "session/session.h"
#include "tests/desktop/frame_texts.h"
#include "tests/desktop/quiet_device.h"
#include "tests/harness/log_capture.h"

namespace tl::session {
namespace {

using Kind = engine::Director::InputEvent::Kind;

using test::QuietDevice;

// A session on a quiet device over a scene that does nothing but count its ticks. Tests open the
// panel through the host's call, send it input, and then compare gameTicks_ and the texts in the
// draw list to see whether the game moved and what the player would see.
class BoardPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    // A scene whose callback counts the game's ticks.
    engine::Scene* scene = engine::Scene::create();
    // An interval of 0 runs the callback on every tick. It holds a pointer to this fixture, so the
    // scene must not outlive the test; TearDown resets the director for that reason too.
    scene->schedule([this](float) { ++gameTicks_; }, 0, "count");
    director->runWithScene(scene);
    session_ = std::make_unique<Session>(device_, Config{});
  }
  void TearDown() override {
    // The session is destroyed while the director is still whole, and only then is the singleton
    // cleared for the next test.
    session_.reset();
    engine::Director::getInstance()->reset();
  }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) session_->tick();
  }
  // The touches are only queued here and take effect in the tick that follows, so every tap costs
  // one tick.
  void tap(engine::Vec2 at) {
    auto* director = engine::Director::getInstance();
    director->pushTouchBegan(0, at);
    director->pushTouchEnded(0, at);
    ticks(1);
  }
  // The rectangles come from a static function, the panel's own layout, so taps follow a button
  // that is moved and no panel need be open to ask.
  static engine::Vec2 centreOf(BoardPanel::Button b) {
    const engine::Rect r = BoardPanel::buttonRect(b);
    return {r.getMidX(), r.getMidY()};
  }
  ::testing::AssertionResult shows(const std::string& text) {
    // The draw list is built afresh from the present state, so a change can be seen without
    // playing a tick.
    return test::showsText(engine::Director::getInstance()->buildDrawList(), text);
  }
  // take() empties the capture, so the lines are moved into log_ first: a line found missing or
  // passed over by one call can still be found by a later one.
  bool logged(const std::string& line) {
    for (std::string& l : capture_.take()) log_.push_back(std::move(l));
    for (const std::string& l : log_)
      if (l.find(line) != std::string::npos) return true;
    return false;
  }

  test::LogCapture capture_;
  // Declared before the session, which is built on it, so the device is destroyed after the
  // session.
  QuietDevice device_;
  std::unique_ptr<Session> session_;
  int gameTicks_ = 0;
  std::vector<std::string> log_;
};

TEST_F(BoardPanelTest, TheLeaderboardCallOpensThePanelAndTheGameStandsStillUnderIt) {
  ticks(3);
  ASSERT_EQ(gameTicks_, 3);
  callJavaLeaderBoardDisplay();
  EXPECT_TRUE(logged("desktop host: leaderboard, best score 0")) << "the host's own line stays";
  ASSERT_TRUE(session_->boardPanel().isOpen());
  const uint64_t frames = engine::Director::getInstance()->getTotalFrames();
  ticks(120);
  EXPECT_EQ(gameTicks_, 3) << "the game ticked under the panel";
  // Not only the scene's callback rests: the director's own frame count must stand still as well,
  // through all 120 ticks.
  EXPECT_EQ(engine::Director::getInstance()->getTotalFrames(), frames);
  EXPECT_TRUE(shows("RANKING"));
  tap(centreOf(BoardPanel::Button::Close));
  EXPECT_FALSE(session_->boardPanel().isOpen());
  ticks(2);
  // 3 ticks before the panel and 2 after it make 5. The tick that carried the closing tap is not
  // among them, so that tap never reaches the game as play.
  EXPECT_EQ(gameTicks_, 5) << "the game goes on where it was";
  EXPECT_FALSE(shows("RANKING"));
}

TEST_F(BoardPanelTest, ButtonsActOnARelease_OverThemAndTheBackKeyOnItsWayUp) {
  auto* director = engine::Director::getInstance();
  struct Case {
    const char* what;
    std::vector<engine::Director::InputEvent> events;
    bool open;
    BoardPanel::Page page;
  };
  const engine::Vec2 close = centreOf(BoardPanel::Button::Close);
  const engine::Vec2 trophies = centreOf(BoardPanel::Button::AchievementsTab);
  const engine::Vec2 nowhere{512, 300};
  auto touch = [](Kind k, engine::Vec2 p) {
    return engine::Director::InputEvent{k, 0, p, engine::KeyCode::None};
  };
  auto key = [](Kind k) { return engine::Director::InputEvent{k, -1, {}, engine::KeyCode::Back}; };
  // A button acts only when both the press and the release are on it, so either half elsewhere, or
  // a cancelled touch, changes nothing. The back key likewise needs its press and release both
  // seen by the open panel; otherwise the release of a press made before it opened would shut it
  // at once.
  const Case cases[] = {
      {"close tapped",
       {touch(Kind::TouchBegan, close), touch(Kind::TouchEnded, close)},
       false,
       BoardPanel::Page::Board},
      {"close pressed, released elsewhere",
       {touch(Kind::TouchBegan, close), touch(Kind::TouchEnded, nowhere)},
       true,
       BoardPanel::Page::Board},
      {"pressed elsewhere, released on close",
       {touch(Kind::TouchBegan, nowhere), touch(Kind::TouchEnded, close)},
       true,
       BoardPanel::Page::Board},
      {"close pressed, cancelled",
       {touch(Kind::TouchBegan, close), touch(Kind::TouchCancelled, close)},
       true,
       BoardPanel::Page::Board},
      {"trophies tapped",
       {touch(Kind::TouchBegan, trophies), touch(Kind::TouchEnded, trophies)},
       true,
       BoardPanel::Page::Achievements},
      {"back pressed and released",
       {key(Kind::KeyPressed), key(Kind::KeyReleased)},
       false,
       BoardPanel::Page::Board},
      {"back pressed only", {key(Kind::KeyPressed)}, true, BoardPanel::Page::Board},
      {"a release of a back press made before it opened",
       {key(Kind::KeyReleased)},
       true,
       BoardPanel::Page::Board},
  };
  for (const Case& c : cases) {
    callJavaLeaderBoardDisplay();
    ASSERT_TRUE(session_->boardPanel().isOpen()) << c.what;
    const int before = gameTicks_;
    // Events go straight to the overlay and not through the director's queue, so their effect can
    // be checked before any tick has run.
    for (const auto& e : c.events) director->getOverlay()->input(e);
    EXPECT_EQ(session_->boardPanel().isOpen(), c.open) << c.what;
    if (c.open) {
      // The panel must open on the board page each time: the trophies case leaves it on the
      // achievements, yet the later back key cases expect the board again.
      EXPECT_EQ(session_->boardPanel().page(), c.page) << c.what;
    }
    ticks(1);
    // One tick tells whether the game is free: it counts 1 more when the panel has closed and
    // stays put while it is open.
    EXPECT_EQ(gameTicks_, before + (c.open ? 0 : 1)) << c.what;
    // Close it for the next case, by the book.
    director->getOverlay()->input(key(Kind::KeyPressed));
    // Cases that closed the panel themselves get this pair as well, and it must not open it again.
    director->getOverlay()->input(key(Kind::KeyReleased));
    ASSERT_FALSE(session_->boardPanel().isOpen()) << c.what;
  }
}

TEST_F(BoardPanelTest, ShowsTheBoardWhenOneAnsweredAndOfflineWhenNone) {
  callJavaLeaderBoardDisplay();
  EXPECT_TRUE(shows("offline"));
  EXPECT_TRUE(shows("0m")) << "the player's own best";
  session_->backKey(true);
  session_->backKey(false);
  // Keys given to the session are checked only after a tick, unlike those handed directly to the
  // overlay.
  ticks(1);
  ASSERT_FALSE(session_->boardPanel().isOpen());

  BoardView view;
  view.online = true;
  view.best = 640;
  view.place = 12;
  // 14 divers with falling scores, 2000, 1950 and so on down to 1350. diver9 is the tenth line and
  // the last that fits, so diver10 must be missing. The player's place of 12 lies outside those
  // ten and still has to be shown.
  for (int i = 0; i < 14; ++i) view.top.push_back({"diver" + std::to_string(i), 2000 - i * 50});
  session_->host().setBoardView(view);
  callJavaLeaderBoardDisplay();
  EXPECT_FALSE(shows("offline"));
  // The best score now comes from the board's view; the host's own record, shown as 0m while
  // offline, has not changed.
  EXPECT_TRUE(shows("640m"));
  EXPECT_TRUE(shows("#12"));
  EXPECT_TRUE(shows("diver0"));
  EXPECT_TRUE(shows("diver9"));
  EXPECT_FALSE(shows("diver10")) << "the top ten only";
}

TEST_F(BoardPanelTest, TheSecondPageShowsEachAchievementsProgressFromTheHostsRecord) {
  callJavaAchievementUpdate1(0);  // 900 shells: reached
  callJavaAchievementUpdate3(7);  // items bought: 7 of 50
  callJavaLeaderBoardDisplay();
  // true turns to the next page and false back again. The progress was recorded before the panel
  // opened, so it is the host's record that is read here and not calls the panel watched.
  session_->pageKey(true);
  ASSERT_EQ(session_->boardPanel().page(), BoardPanel::Page::Achievements);
  EXPECT_TRUE(shows("900 SHELLS"));
  EXPECT_TRUE(shows("DONE"));
  EXPECT_TRUE(shows("7 / 50"));
  EXPECT_TRUE(shows("0 / 1"));
  session_->pageKey(false);
  EXPECT_EQ(session_->boardPanel().page(), BoardPanel::Page::Board);
}

TEST_F(BoardPanelTest, AVolumeKeyShowsItsSignForAboutASecond) {
  session_->volumeKey(Volume::Music, false);
  EXPECT_TRUE(shows("MUSIC 90"));
  // The sign lasts exactly kShownTicks ticks from the key: still up one tick before the end, gone
  // on the last.
  ticks(VolumeSign::kShownTicks - 1);
  EXPECT_TRUE(session_->volumeSign().visible());
  ticks(1);
  EXPECT_FALSE(session_->volumeSign().visible());
  EXPECT_FALSE(shows("MUSIC 90"));
  // The level cannot rise any further, so a sign shown only when the value changes would fail
  // here.
  session_->volumeKey(Volume::Effects, true);
  EXPECT_TRUE(shows("EFFECTS 100")) << "a key at the top still shows where it is";
}

}  // namespace
}  // namespace tl::session
