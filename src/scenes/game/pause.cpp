#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::onKeyReleased(engine::KeyCode code) {
  (void)code;
}
void SceneGame::OnMenuPauseCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuBackCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::PauseGame() {}
void SceneGame::ShowMenuSoundOnOff() {}
void SceneGame::OnMenuOptionCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::OnMenuResumeCallback(engine::Node* sender) {
  (void)sender;
}
void SceneGame::ResumeGame() {}

}  // namespace tl
