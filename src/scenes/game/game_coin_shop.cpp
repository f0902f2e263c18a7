#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::CoinShopOpen() {}
void SceneGame::CoinShopClose() {}

}  // namespace tl
