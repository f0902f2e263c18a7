#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::EndGameByFail() {}
void SceneGame::EndGameByMaxScore() {}
void SceneGame::SubmitScoreToLeaderBoard() {}
void SceneGame::OnMenuHomeCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuRankingCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuStartCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuNextStageCallback(engine::Node* sender) {
  (void)sender;
}

}  // namespace tl
