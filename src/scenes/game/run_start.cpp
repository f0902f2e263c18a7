#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::StartGame() {}
void SceneGame::ViewTouchGuide(bool forever) {
  (void)forever;
}
void SceneGame::OnTouchGuideActionEndCallback() {}

}  // namespace tl
