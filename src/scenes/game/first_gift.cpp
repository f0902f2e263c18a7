#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::GiveFirstGift() {}
void SceneGame::OnMenuFirstGiftCallback(engine::Node* sender) {
  (void)sender;
}

}  // namespace tl
