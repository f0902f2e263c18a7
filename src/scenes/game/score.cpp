#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::ScoreTick() {}
void SceneGame::UpdateScoreLabel() {}
void SceneGame::IncreaseTotalDistance() {}
void SceneGame::IncreaseExp(int amount) {
  (void)amount;
}
void SceneGame::LevelUp() {}

}  // namespace tl
