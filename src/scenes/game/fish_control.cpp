#include "scenes/game/scene_game.h"

namespace tl {

bool SceneGame::onTouchBegan(engine::Touch* touch) {
  (void)touch;
  return true;
}
void SceneGame::onTouchEnded(engine::Touch* touch) {
  (void)touch;
}
void SceneGame::DownUnitOffsetY() {}
void SceneGame::UpUnitOffsetY() {}
void SceneGame::SmallerScaleFish() {}
void SceneGame::BiggerScaleFish() {}

}  // namespace tl
