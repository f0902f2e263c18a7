// The title scene: labels, the button row, the two toggles, ranking, play and close.
#include <gtest/gtest.h>

#include "record/player_record.h"
#include "engine/core/inspect.h"
#include "menus_test_support.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"

namespace tl::testing {
namespace {

using engine::inspect::drawnRect;

// Relies on the untouched starting record: no setup callback is passed, so these are the values a
// new player sees.
TEST(TitleScene, FirstLaunchShowsZeroDistanceLevelOneAndBothOptionsOn) {
  auto h = LaunchTitle();
  EXPECT_NE(h->findText("Total : 0"), nullptr) << engine::inspect::dumpTree(h->scene());
  EXPECT_NE(h->findText("Lv : 1 (0%)"), nullptr) << engine::inspect::dumpTree(h->scene());
  EXPECT_NE(h->findImage("image/menu_particle_on.png"), nullptr);
  EXPECT_NE(h->findImage("image/menu_sound_on.png"), nullptr);
  EXPECT_EQ(h->findText("LOADING..."), nullptr) << "the loading label shows before play";
  EXPECT_EQ(g_SceneIndex, 0) << "the title scene sets no current scene";
  EXPECT_EQ(g_CurrentScene, nullptr);
}

// Pairs a level and its experience with the exact label text, percent included.
struct LevelCase {
  int level;
  int exp;
  const char* text;
};

class TitleLevelLabel : public ::testing::TestWithParam<LevelCase> {};

TEST_P(TitleLevelLabel, ShowsTheTruncatedPercentOfTheNextLevel) {
  const LevelCase c = GetParam();
  auto h = LaunchTitle([c] {
    g_level = c.level;
    g_exp = c.exp;
    // The distance is the same in all rows, which shows that even a damaged level leaves the other
    // label intact.
    g_totalDistance = 1234;
  });
  EXPECT_NE(h->findText(c.text), nullptr) << "expected \"" << c.text << "\"\n"
                                          << engine::inspect::dumpTree(h->scene());
  EXPECT_NE(h->findText("Total : 1234"), nullptr);
}

// The two 99% rows guard against rounding up to 100% while the next level is still ahead. For
// levels of zero and below the label keeps the number as it is, but the percent stays 0 even with
// 20000 experience.
INSTANTIATE_TEST_SUITE_P(Levels, TitleLevelLabel,
                         ::testing::Values(LevelCase{3, 150, "Lv : 3 (48%)"},
                                           LevelCase{2, 203, "Lv : 2 (99%)"},
                                           LevelCase{10, 1099, "Lv : 10 (99%)"},
                                           // a damaged record must not divide by zero
                                           LevelCase{0, 50, "Lv : 0 (0%)"},
                                           LevelCase{-1, 50, "Lv : -1 (0%)"},
                                           LevelCase{-200, 20000, "Lv : -200 (0%)"}));

TEST(TitleScene, ButtonRowHangsFromY140SpacedByWidthPlus20) {
  auto h = LaunchTitle();
  const char* images[] = {"image/menu_particle_on.png", "image/menu_ranking.png",
                          "image/menu_sound_on.png", "image/menu_play.png"};
  // Columns count from the screen's middle, so column + 2 is the index into the images. The row is
  // not symmetric: for a button 100 wide the centres would be 272, 392, 512 and 632, with the
  // sound toggle in the middle.
  for (int column = -2; column <= 1; ++column) {
    engine::Node* item = h->findImage(images[column + 2]);
    ASSERT_NE(item, nullptr) << images[column + 2];
    const engine::Rect r = drawnRect(item);
    EXPECT_FLOAT_EQ(r.getMaxY(), 140) << images[column + 2];
    EXPECT_FLOAT_EQ(r.getMidX(), 512 + column * (r.size.width + 20)) << images[column + 2];
  }
  engine::Node* close = h->findImage("image/close2.png");
  ASSERT_NE(close, nullptr);
  // The right and top edges must touch those of the 1024 by 640 screen, which puts the close
  // button in the top right corner.
  EXPECT_FLOAT_EQ(drawnRect(close).getMaxX(), 1024);
  EXPECT_FLOAT_EQ(drawnRect(close).getMaxY(), 640);
}

// Describes one toggle and its neighbour. The options are pointers to the globals, so the test
// reads their live values after a tap; the key is the name under which the option is stored.
struct ToggleCase {
  const char* name;
  const char* onImage;
  const char* offImage;
  const char* otherOnImage;
  bool* option;
  bool* otherOption;
  const char* key;
};

class TitleToggle : public ::testing::TestWithParam<ToggleCase> {};

// Follows an option from the tap through play and back to a new title scene. A tap changes the
// global and the image at once, while the store changes later, when the stage select is left.
TEST_P(TitleToggle, FlipsOnlyItsOptionSilentlyAndIsSavedAtTheNextSavePoint) {
  const ToggleCase c = GetParam();
  auto h = LaunchTitle();
  // Drops the sounds of the launch, so that what is taken after the tap belongs to the toggle.
  h->takeAudio();

  ASSERT_TRUE(h->tapImage(c.onImage));
  EXPECT_FALSE(*c.option);
  EXPECT_TRUE(*c.otherOption);
  EXPECT_NE(h->findImage(c.offImage), nullptr);
  EXPECT_EQ(h->findImage(c.onImage), nullptr);
  EXPECT_NE(h->findImage(c.otherOnImage), nullptr);
  EXPECT_NE(h->findText("Lv : 1 (0%)"), nullptr);
  EXPECT_EQ(h->findText("LOADING..."), nullptr);
  EXPECT_TRUE(PlayedEffects(h->takeAudio()).empty()) << "a toggle plays no sound";
  EXPECT_EQ(h->store().entries().count(c.key), 0u) << c.key << " written by the title scene";

  ASSERT_TRUE(h->tapImage(c.offImage));
  EXPECT_TRUE(*c.option);
  EXPECT_NE(h->findImage(c.onImage), nullptr);
  // Ends with the option off after on and off again, so the stored value must be 0, which differs
  // from the starting state.
  ASSERT_TRUE(h->tapImage(c.onImage));
  EXPECT_FALSE(*c.option);

  // The stage select scene saves when it leaves the stage.
  ASSERT_TRUE(h->tapImage("image/menu_play.png"));
  // The scene change after play may take up to 30 frames to begin, so 31 frames get past that wait
  // before the transition is settled.
  h->step(31);
  SettleTransition(*h);
  ASSERT_NE(RunningLayer<SceneStageSelect>(), nullptr);
  EXPECT_EQ(h->store().entries().count(c.key), 0u) << "saved before a save point";
  // Back from the stage select is the save point here; play alone must not have written the key.
  h->key(engine::KeyCode::Back);
  SettleTransition(*h);
  ASSERT_NE(RunningLayer<SceneTitle>(), nullptr);
  ASSERT_EQ(h->store().entries().count(c.key), 1u);
  EXPECT_EQ(h->store().entries().at(c.key).value, 0) << c.key << " after the save point";
  EXPECT_NE(h->findImage(c.offImage), nullptr) << "a new title scene shows the current option";
}

// The rows mirror each other: each toggle is the other's neighbour, so a tap that flipped the
// wrong option or both would fail.
INSTANTIATE_TEST_SUITE_P(
    Options, TitleToggle,
    ::testing::Values(ToggleCase{"Sound", "image/menu_sound_on.png", "image/menu_sound_off.png",
                                 "image/menu_particle_on.png", &g_sfx, &g_fx, "SFX"},
                      ToggleCase{"Particles", "image/menu_particle_on.png",
                                 "image/menu_particle_off.png", "image/menu_sound_on.png", &g_fx,
                                 &g_sfx, "FX"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TitleScene, RankingOnlyAsksTheHost) {
  // Declared before the scene, so it is in place for the launch and, as locals are destroyed in
  // reverse order, outlives it.
  RecordingHost host;
  auto h = LaunchTitle();
  // Comparing hashes of whole frames catches any visible change, without naming what might have
  // changed. It needs a title screen that stands still from one frame to the next.
  const uint64_t before = h->frameHash();
  ASSERT_TRUE(h->tapImage("image/menu_ranking.png"));
  h->step(1);
  EXPECT_EQ(host.calls, std::vector<std::string>{"callJavaLeaderBoardDisplay"});
  EXPECT_EQ(h->frameHash(), before) << "ranking changed the screen";
}

TEST(TitleScene, PlayShowsLoadingAtOnceAndTheStageSelectWithinHalfASecond) {
  auto h = LaunchTitle();
  ASSERT_TRUE(h->tapImage("image/menu_play.png"));
  EXPECT_NE(h->findText("LOADING..."), nullptr);
  // Pressing again only sets the same request.
  ASSERT_TRUE(h->tapImage("image/menu_play.png"));
  // Counts the frames until the change begins. The cap of 60 makes a change that never comes fail
  // the check below instead of looping forever; 30 frames are half a second.
  int frames = 0;
  while (!engine::Director::getInstance()->isInTransition() && frames < 60) {
    h->step(1);
    ++frames;
  }
  EXPECT_LE(frames, 30) << "the scene change waited longer than half a second";
  SettleTransition(*h);
  ASSERT_NE(RunningLayer<SceneStageSelect>(), nullptr);
  // The second press must not queue another scene, so exactly one creation is logged.
  EXPECT_EQ(h->logCount("SceneStageSelect::createScene()"), 1) << "play built two scenes";
  EXPECT_EQ(g_SceneIndex, 1);
}

TEST(TitleScene, CloseClicksAndEndsTheProgram) {
  auto h = LaunchTitle();
  h->takeAudio();
  ASSERT_TRUE(h->tapImage("image/close2.png"));
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
  EXPECT_EQ(PlayedEffects(h->takeAudio()), std::vector<std::string>{"sound/button_click.wav"});
}

// The same tap as in the test above with the sound option off: the program must still end, so
// closing cannot hang on the click being played.
TEST(TitleScene, CloseIsSilentWithSoundOff) {
  auto h = LaunchTitle([] { g_sfx = false; });
  h->takeAudio();
  ASSERT_TRUE(h->tapImage("image/close2.png"));
  EXPECT_TRUE(engine::Director::getInstance()->isEnded());
  EXPECT_TRUE(PlayedEffects(h->takeAudio()).empty());
}

}  // namespace
}  // namespace tl::testing
