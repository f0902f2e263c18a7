#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::PreloadResource() {}

}  // namespace tl
