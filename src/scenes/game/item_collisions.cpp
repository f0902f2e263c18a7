#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::CheckItemCollision() {}
void SceneGame::CheckBulletCollision() {}

}  // namespace tl
