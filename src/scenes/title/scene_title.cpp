#include "scenes/title/scene_title.h"

namespace tl {

engine::Scene* SceneTitle::createScene() {
  engine::Scene* scene = engine::Scene::create();
  if (scene == nullptr) return nullptr;
  if (SceneTitle* layer = SceneTitle::create()) scene->addChild(layer);
  return scene;
}

SceneTitle* SceneTitle::create() {
  return engine::makeNode(new SceneTitle());
}

bool SceneTitle::init() {
  return engine::Layer::init();
}

}  // namespace tl
