#include "scenes/stage_select/scene_stage_select.h"

namespace tl {

engine::Scene* SceneStageSelect::createScene() {
  engine::Scene* scene = engine::Scene::create();
  if (scene == nullptr) return nullptr;
  if (SceneStageSelect* layer = SceneStageSelect::create()) scene->addChild(layer);
  return scene;
}

SceneStageSelect* SceneStageSelect::create() {
  return engine::makeNode(new SceneStageSelect());
}

SceneStageSelect::SceneStageSelect() = default;
SceneStageSelect::~SceneStageSelect() = default;

bool SceneStageSelect::init() {
  return engine::Layer::init();
}
void SceneStageSelect::onEnter() {
  engine::Layer::onEnter();
}
void SceneStageSelect::onExit() {
  engine::Layer::onExit();
}
void SceneStageSelect::onKeyReleased(engine::KeyCode code) {
  (void)code;
}
void SceneStageSelect::SaveData(bool flush) {
  (void)flush;
}
void SceneStageSelect::CoinShopOpen() {}
void SceneStageSelect::CoinShopClose() {}

}  // namespace tl
