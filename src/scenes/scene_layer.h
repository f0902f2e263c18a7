// The layer every scene is built around, with the two factories each scene has, written once.
#pragma once

#include "engine/core/engine.h"

namespace tl {

/// Scene is the deriving class; it names the line its scene factory logs in
/// kCreateSceneLogLine (nullptr: none).
template <class Scene>
class SceneLayer : public engine::Layer {
 public:
  /// The layer factory: a new Scene, initialised; null (and nothing left over) when init fails.
  static Scene* create() { return engine::makeNode(new Scene()); }
  /// The scene factory: a new engine scene holding one new Scene, then the scene's log line.
  static engine::Scene* createScene() {
    engine::Scene* scene = engine::Scene::createWith(create());
    if constexpr (Scene::kCreateSceneLogLine != nullptr)
      engine::log("%s", Scene::kCreateSceneLogLine);
    return scene;
  }
};

}  // namespace tl
