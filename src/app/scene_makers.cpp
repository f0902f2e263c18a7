/*
 * Pairs scene names with createScene pointers, calling none of them here; GameApp's constructor
 * does this before launch runs the title scene.
 */
#include "app/scene_makers.h"

#include "scenes/game/scene_game.h"
#include "scenes/scene_navigation.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"

namespace tl {

void registerGameScenes() {
  registerSceneMaker(SceneName::Title, &SceneTitle::createScene);
  registerSceneMaker(SceneName::StageSelect, &SceneStageSelect::createScene);
  registerSceneMaker(SceneName::Game, &SceneGame::createScene);
}

}  // namespace tl
