// Scenes move on by name through the makers the application registers; a name with no maker
// leaves the running scene in place and says so, instead of replacing it with nothing.
#include "scenes/scene_navigation.h"

#include <gtest/gtest.h>

#include "app/scene_makers.h"
#include "menus_test_support.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"

namespace tl::testing {
namespace {

TEST(SceneNavigation, ABackKeyWithNoTitleMakerKeepsTheStageSelect) {
  auto h = LaunchStageSelect();
  clearSceneMakers();
  h->takeLog();
  h->key(engine::KeyCode::Back);
  h->step(30);
  EXPECT_NE(RunningLayer<SceneStageSelect>(), nullptr);
  EXPECT_TRUE(h->logContains("scenes: no maker for scene 0; staying"));

  registerGameScenes();
  h->key(engine::KeyCode::Back);
  h->step(30);
  EXPECT_NE(RunningLayer<SceneTitle>(), nullptr) << "the same key once the title is known";
}

}  // namespace
}  // namespace tl::testing
