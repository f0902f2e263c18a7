#include "scenes/game/scene_game.h"

namespace tl {

int shellRowIndex = 0;
float shellRowY = 0;

void SceneGame::GenerateCoin() {}
void SceneGame::GenerateShell() {}

}  // namespace tl
