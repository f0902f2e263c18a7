#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::MoveEnemyLeft() {}
void SceneGame::MoveBulletRight() {}
void SceneGame::AdjustEnemySpeedUp() {}

}  // namespace tl
