#include "scenes/game/scene_game.h"

namespace tl {

engine::Scene* SceneGame::createScene() {
  return nullptr;
}
SceneGame* SceneGame::create() {
  return nullptr;
}
SceneGame::SceneGame() {}
SceneGame::~SceneGame() {}
void SceneGame::onEnter() {
  Layer::onEnter();
}
void SceneGame::onExit() {
  Layer::onExit();
}
bool SceneGame::init() {
  return Layer::init();
}
void SceneGame::ResetVariables() {}
void SceneGame::RemoveAllObjects() {}
void SceneGame::SaveData(bool flush) {
  (void)flush;
}
void SceneGame::describeFields(std::vector<Field>& out) const {
  (void)out;
}

}  // namespace tl
