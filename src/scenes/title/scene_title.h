// The title scene: logo, lifetime distance and level, options, ranking and play.
#pragma once

#include "engine/core/engine.h"

namespace tl {

class SceneTitle : public engine::Layer {
 public:
  /// An engine scene holding one new SceneTitle.
  static engine::Scene* createScene();
  static SceneTitle* create();

  bool init() override;
  const char* typeName() const override { return "SceneTitle"; }
};

}  // namespace tl
