#include "app/fresh_start.h"

#include "app/game_app.h"
#include "app/scene_makers.h"
#include "effects/particle_manager.h"
#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"
#include "scenes/game/scene_game.h"

namespace tl {

void freshStart(const std::string& saveDir) {
  engine::Director::getInstance()->reset();
  delete engine::Application::getInstance();
  engine::AudioEngine::getInstance().reset();
  ParticleManager::resetForTests();
  ResetPlayerRecordToStaticStart();
  PlayerStore().clearMemory();
  PlayerStore().setDirectory(saveDir);
  setRunSeedOverride(std::nullopt);
  // The shell rows are the program's, not a scene's: they start at 0 with the program.
  shellRowIndex = 0;
  shellRowY = 0;
  engine::takeCapturedLog();
  registerGameScenes();
}

}  // namespace tl
