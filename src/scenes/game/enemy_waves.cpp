#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::GenerateEnemy() {}
void SceneGame::GenerateBarrier() {}
void SceneGame::GenerateBarrier3() {}
void SceneGame::AddSharkUnit(int position) {
  (void)position;
}
void SceneGame::AddTreeUnit() {}
void SceneGame::AddBarrierShark3(int position) {
  (void)position;
}
void SceneGame::AddBarrierJellyFish(int position) {
  (void)position;
}

}  // namespace tl
