// The whole loop from launch: title, stage select, a run of stage 1 to its end, home, back.
#include <gtest/gtest.h>

#include "app/game_app.h"
#include "autoplay/autoplay.h"
#include "engine/core/inspect.h"
#include "menus_test_support.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"

namespace tl::testing {
namespace {

// Steps until the running scene's layer is a T (at most `limit` frames).
template <class T>
T* StepUntilScene(Harness& h, int limit = 120) {
  for (int i = 0; i < limit; ++i) {
    if (!engine::Director::getInstance()->isInTransition()) {
      if (T* layer = RunningLayer<T>()) return layer;
    }
    h.step(1);
  }
  return nullptr;
}

// The loop's legs, in order; each starts where the one before it stopped.

void TitleToStageOne(Harness& h) {
  ASSERT_NE(RunningLayer<SceneTitle>(), nullptr);
  EXPECT_NE(h.findText("Lv : 1 (0%)"), nullptr);
  ASSERT_TRUE(h.tapImage("image/menu_play.png"));
  SceneStageSelect* select = StepUntilScene<SceneStageSelect>(h);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(g_currentPage, 1);
  EXPECT_EQ(g_SceneIndex, 1);
  ASSERT_TRUE(h.tapNode(StageButtons(select).at(0)));
  SceneGame* game = StepUntilScene<SceneGame>(h);
  ASSERT_NE(game, nullptr) << engine::inspect::dumpTree(h.scene());
  EXPECT_EQ(g_iStageNumber, 1);
  EXPECT_EQ(g_SceneIndex, 2);
  EXPECT_EQ(g_CurrentScene, static_cast<void*>(game));
}

// The first run waits for the first gift; then a touch on the course starts it. Close to the
// target, a few score ticks end the stage; autoplay keeps the fish alive.
void StageOneToItsEnd(Harness& h) {
  SceneGame* game = RunningLayer<SceneGame>();
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(h.tapImage("image/firstgift1.png")) << engine::inspect::dumpTree(h.scene());
  ASSERT_TRUE(g_firstGift);
  h.tap(Autoplay::kFingerSpot.x, Autoplay::kFingerSpot.y);
  ASSERT_TRUE(game->isGameStarted);
  game->score = game->stageTargetScore - 3;
  Autoplay autoplay;
  autoplay.setEnabled(true);
  for (int i = 0; i < 31 * 6 && !game->isGameOver; ++i) {
    autoplay.beforeTick();
    h.step(1);
  }
  autoplay.setEnabled(false);
  ASSERT_TRUE(game->isGameOver);
  ASSERT_TRUE(h.logContains("End Game By MaxScore...")) << "the fish died before the end";
  EXPECT_EQ(g_lastUnlockStageNumber, 2);
}

void HomeShowsStageTwoUnlocked(Harness& h) {
  ASSERT_TRUE(h.tapImage("image/menu_home.png"));
  SceneStageSelect* select = StepUntilScene<SceneStageSelect>(h);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(g_SceneIndex, 1);
  std::vector<engine::MenuItemImage*> buttons = StageButtons(select);
  ASSERT_EQ(buttons.size(), 24u);
  EXPECT_EQ(ChildLabels(buttons[1]), std::vector<std::string>{"2"}) << "stage 2 not unlocked";
  EXPECT_EQ(buttons[2]->getNormalImage(), "image/ui_stagebutton_lock.png");
  EXPECT_EQ(h.store().entries().at("LASTUNLOCKSTAGE").value, 2);
}

// Page 2, then back to the title, which shows what the cleared stage paid.
void PageTwoThenTheTitle(Harness& h) {
  ASSERT_TRUE(h.tapImage("image/ui_right.png"));
  ASSERT_NE(StepUntilScene<SceneStageSelect>(h), nullptr);
  EXPECT_EQ(g_currentPage, 2);
  h.key(engine::KeyCode::Back);
  ASSERT_NE(StepUntilScene<SceneTitle>(h), nullptr);
  EXPECT_EQ(g_SceneIndex, 0);
  EXPECT_EQ(g_CurrentScene, nullptr);
  EXPECT_GT(g_exp + g_level, 1) << "the cleared stage paid no EXP";
  EXPECT_NE(h.findText("Total : " + std::to_string(g_totalDistance)), nullptr)
      << engine::inspect::dumpTree(h.scene());
  EXPECT_NE(h.findText(SceneTitle::LevelText(g_level, g_exp)), nullptr);
}

// The page survives a trip to the title while the program runs.
void PlayReturnsToPageTwo(Harness& h) {
  ASSERT_TRUE(h.tapImage("image/menu_play.png"));
  ASSERT_NE(StepUntilScene<SceneStageSelect>(h), nullptr);
  EXPECT_EQ(g_currentPage, 2);
  EXPECT_NE(h.findImage("image/ui_left.png"), nullptr) << "page 2 expected after the title";
  ASSERT_TRUE(h.tapImage("image/btn_pause.png"));
  EXPECT_NE(StepUntilScene<SceneTitle>(h), nullptr);
}

const struct {
  const char* what;
  void (*leg)(Harness&);
} kLoop[] = {
    {"title to stage 1", TitleToStageOne},
    {"stage 1 to its end", StageOneToItsEnd},
    {"home: stage 2 unlocked", HomeShowsStageTwoUnlocked},
    {"page 2, then the title", PageTwoThenTheTitle},
    {"play: back on page 2", PlayReturnsToPageTwo},
};

TEST(MenusFlow, LaunchPlaysStageOneToItsEndAndComesBackWithStageTwoUnlocked) {
  Harness h([] {
    ResetPlayerRecordToStaticStart();  // a fresh process
    return new GameApp();
  });
  ASSERT_TRUE(h.launch());
  h.step(1);
  for (const auto& leg : kLoop) {
    SCOPED_TRACE(leg.what);
    leg.leg(h);
    if (::testing::Test::HasFatalFailure()) return;  // the next leg starts where this one stopped
  }
}

}  // namespace
}  // namespace tl::testing
