/*
 * Looks for the run among the running scene's direct children and pauses it through its own
 * back-key handler.
 */
#include "app/cover_pause.h"

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "scenes/game/scene_game.h"

namespace tl {

bool pauseRunForCover() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return false;
  for (engine::Node* child : scene->getChildren()) {
    auto* game = dynamic_cast<SceneGame*>(child);
    if (!game) continue;
    const bool wasPaused = game->isPaused;
    game->OnMenuBackCallback(nullptr);
    // Only a change from unpaused to paused counts, so a callback that left the run unpaused gives
    // false.
    if (wasPaused || !game->isPaused) return false;
    engine::log("cover: the run is paused while the game is covered");
    return true;
  }
  return false;
}

}  // namespace tl
