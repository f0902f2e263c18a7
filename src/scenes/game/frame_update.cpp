#include "scenes/game/scene_game.h"

namespace tl {

void SceneGame::update(float dt) {
  (void)dt;
}
void SceneGame::particleUpdate(float dt) {
  (void)dt;
}

}  // namespace tl
