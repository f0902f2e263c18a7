// The stage select page: buttons, locks, labels, positions, arrows and the way back.
#include <gtest/gtest.h>

#include "record/player_record.h"
#include "engine/core/inspect.h"
#include "menus_test_support.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"

namespace tl::testing {
namespace {

using engine::inspect::drawnRect;

// Holds the two globals set before the page is built and what the page must then show. The image
// is the one its unlocked buttons share; locked buttons use the lock image whatever the page.
struct PageCase {
  const char* name;
  int unlocked;
  int page;
  const char* image;
  bool leftArrow;
  bool rightArrow;
};

class StagePage : public ::testing::TestWithParam<PageCase> {};

TEST_P(StagePage, ShowsLocksLabelsAndArrowsForTheUnlockLevel) {
  const PageCase c = GetParam();
  // The unlock level and page go in through the setup callback, because the checks below expect a
  // scene built from them. The row is captured by value, so the callback does not depend on this
  // local.
  auto h = LaunchStageSelect([c] {
    g_lastUnlockStageNumber = c.unlocked;
    g_currentPage = c.page;
  });
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_NE(scene, nullptr);
  const std::vector<engine::MenuItemImage*> buttons = StageButtons(scene);
  // Stops the test on a wrong count, since the loop below indexes the list up to slot 24.
  ASSERT_EQ(buttons.size(), 24u) << engine::inspect::dumpTree(scene);
  for (int slot = 1; slot <= 24; ++slot) {
    // Turns a slot from 1 to 24 into a stage number: slot 1 of page 2 is 1 + 24 = 25, and slot 24
    // of page 4 is 24 + 72 = 96.
    const int stage = slot + 24 * (c.page - 1);
    engine::MenuItemImage* button = buttons[slot - 1];
    // The highest unlocked stage is itself open. With 30 unlocked, page 2 opens slots 1 to 6
    // (stages 25 to 30) and locks slots 7 to 24.
    const bool locked = stage > c.unlocked;
    EXPECT_EQ(button->getNormalImage(), locked ? "image/ui_stagebutton_lock.png" : c.image)
        << "stage " << stage;
    EXPECT_EQ(button->getPressedImage(), button->getNormalImage()) << "stage " << stage;
    // A locked button must have no label at all, so the expected list is empty rather than holding
    // an empty string.
    const std::vector<std::string> expected =
        locked ? std::vector<std::string>{} : std::vector<std::string>{std::to_string(stage)};
    EXPECT_EQ(ChildLabels(button), expected) << "stage " << stage;
  }
  // An arrow with nowhere to go is expected to be absent from the scene, not just disabled, so a
  // null result is the check itself.
  EXPECT_EQ(h->findImage("image/ui_left.png") != nullptr, c.leftArrow);
  EXPECT_EQ(h->findImage("image/ui_right.png") != nullptr, c.rightArrow);
  if (engine::Node* left = h->findImage("image/ui_left.png")) {
    EXPECT_FLOAT_EQ(drawnRect(left).getMinX(), 0);
    EXPECT_FLOAT_EQ(drawnRect(left).getMidY(), 320);
  }
  if (engine::Node* right = h->findImage("image/ui_right.png")) {
    EXPECT_FLOAT_EQ(drawnRect(right).getMaxX(), 1024);
    EXPECT_FLOAT_EQ(drawnRect(right).getMidY(), 320);
  }
}

// The rows cover both edges and the pages between. FirstLaunch expects a right arrow with just
// stage 1 unlocked, so turning pages does not depend on the unlock level.
INSTANTIATE_TEST_SUITE_P(
    Pages, StagePage,
    ::testing::Values(
        PageCase{"FirstLaunch", 1, 1, "image/ui_stagebutton_empty3.png", false, true},
        PageCase{"Unlock30Page1", 30, 1, "image/ui_stagebutton_empty3.png", false, true},
        PageCase{"Unlock30Page2", 30, 2, "image/ui_stagebutton_empty2.png", true, true},
        PageCase{"Unlock60Page3", 60, 3, "image/ui_stagebutton_empty4.png", true, true},
        PageCase{"AllUnlockedPage4", 96, 4, "image/ui_stagebutton_empty5.png", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST beside the parameterised ones: those run under the suite name Pages/StagePage, so
// the two kinds do not share a fixture.
TEST(StagePage, ButtonsSitOnASixByFourGridFromTheTopLeft) {
  auto h = LaunchStageSelect();
  const std::vector<engine::MenuItemImage*> buttons =
      StageButtons(RunningLayer<SceneStageSelect>());
  ASSERT_EQ(buttons.size(), 24u);
  // The spacing is worked out from the button's own size, so the expected grid follows the artwork
  // while the gaps of 43 and 12 stay fixed.
  const engine::Size size = buttons[0]->getContentSize();
  struct Slot {
    int slot;
    float x;
    float y;
  };
  // Slot 2 checks the column step, slot 7 the wrap to a second row, and slot 24 the far corner: 23
  // = 3 * 6 + 5, so three rows down and five columns across. Rows go down by subtracting from y.
  const Slot slots[] = {{1, 147, 445},
                        {2, 147 + size.width + 43, 445},
                        {7, 147, 445 - (size.height + 12)},
                        {24, 147 + 5 * (size.width + 43), 445 - 3 * (size.height + 12)}};
  for (const Slot& s : slots) {
    const engine::Rect r = drawnRect(buttons[s.slot - 1]);
    EXPECT_FLOAT_EQ(r.getMidX(), s.x) << "slot " << s.slot;
    EXPECT_FLOAT_EQ(r.getMidY(), s.y) << "slot " << s.slot;
  }
}

TEST(StagePage, ArrowsTurnThePageAndStopAtTheEdges) {
  // With all 96 stages unlocked, page 2 has number labels to search for; a locked stage 25 would
  // show no text.
  auto h = LaunchStageSelect([] { g_lastUnlockStageNumber = 96; });
  ASSERT_TRUE(h->tapImage("image/ui_right.png"));
  SettleTransition(*h);
  EXPECT_EQ(g_currentPage, 2);
  ASSERT_NE(h->findText("25"), nullptr) << engine::inspect::dumpTree(h->scene());
  ASSERT_TRUE(h->tapImage("image/ui_left.png"));
  SettleTransition(*h);
  EXPECT_EQ(g_currentPage, 1);
  EXPECT_NE(h->findText("1"), nullptr);

  // An arrow at the edge (reachable only by a direct call) changes nothing.
  auto* scene = RunningLayer<SceneStageSelect>();
  ASSERT_NE(scene, nullptr);
  // Empties the log, so that "Left" found at the end comes from the direct call and not from the
  // tap above.
  h->takeLog();
  scene->OnMenuLeftPageButtonCallback(nullptr);
  h->step(1);
  EXPECT_EQ(g_currentPage, 1);
  EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
  EXPECT_TRUE(h->logContains("Left"));
}

// The two ways back differ in sound: the button clicks, the key is silent. Everything else the
// test expects is the same for both.
struct BackCase {
  const char* name;
  bool useButton;
  std::vector<std::string> effects;
};

class StageSelectBack : public ::testing::TestWithParam<BackCase> {};

TEST_P(StageSelectBack, LeadsToTheTitleSavingAndClearingTheCurrentScene) {
  const BackCase c = GetParam();
  // An amount the test can recognise in the store after the scene has been left.
  auto h = LaunchStageSelect([] { g_coinCount = 77; });
  // Checked before leaving, so that the 0 and null expected at the end are real changes and not
  // values that were there all along.
  ASSERT_EQ(g_SceneIndex, 1);
  ASSERT_EQ(g_CurrentScene, static_cast<void*>(RunningLayer<SceneStageSelect>()));
  h->takeAudio();
  if (c.useButton) {
    ASSERT_TRUE(h->tapImage("image/btn_pause.png"));
  } else {
    h->key(engine::KeyCode::Back);
  }
  SettleTransition(*h);
  ASSERT_NE(RunningLayer<SceneTitle>(), nullptr) << engine::inspect::dumpTree(h->scene());
  EXPECT_EQ(PlayedEffects(h->takeAudio()), c.effects);
  // The entry must exist before the next line reads it, because at() throws on a missing key.
  ASSERT_EQ(h->store().entries().count("COIN"), 1u) << "leaving the stage select saves";
  EXPECT_EQ(h->store().entries().at("COIN").value, 77);
  EXPECT_EQ(g_CurrentScene, nullptr) << "a host callback could reach the destroyed scene";
  EXPECT_EQ(g_SceneIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, StageSelectBack,
                         ::testing::Values(BackCase{"Button", true, {"sound/button_click.wav"}},
                                           BackCase{"Key", false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageSelectBack, OtherKeysAreIgnored) {
  auto h = LaunchStageSelect();
  h->key(engine::KeyCode::Menu);
  h->key(engine::KeyCode::Space);
  // Waits 40 frames, so a scene change that starts with a delay would be noticed too.
  h->step(40);
  EXPECT_FALSE(engine::Director::getInstance()->isInTransition());
  EXPECT_NE(RunningLayer<SceneStageSelect>(), nullptr);
}

}  // namespace
}  // namespace tl::testing
