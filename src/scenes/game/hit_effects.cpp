#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::StartBlackout() {}
void SceneGame::EndBlackout() {}
void SceneGame::BlowFishCollisionEffect() {}
void SceneGame::OnBlowFishCollisionEffectEndCallback() {}
void SceneGame::ShrimpCollisionEffect() {}
void SceneGame::OnShrimpCollisionEffectEndCallback() {}
bool SceneGame::Dead() {
  return false;
}
void SceneGame::FishAlive() {}
void SceneGame::FishDead() {}

}  // namespace tl
