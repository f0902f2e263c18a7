#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::CheckCollision() {}

}  // namespace tl
