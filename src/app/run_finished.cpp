/*
 * Takes the game-over flag of the first SceneGame directly under the running scene; no scene or no
 * run gives false.
 */
#include "app/run_finished.h"

#include "engine/core/director.h"
#include "scenes/game/scene_game.h"

namespace tl {

bool runIsOver() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return false;
  for (engine::Node* child : scene->getChildren())
    if (auto* game = dynamic_cast<SceneGame*>(child)) return game->isGameOver;
  return false;
}

}  // namespace tl
