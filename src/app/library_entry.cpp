#include "app/library_entry.h"

#include "app/game_app.h"
#include "engine/core/log.h"

namespace tl {

GameApp* libraryEntryHook(void* nativeEnv, void* activity) {
  (void)nativeEnv;
  (void)activity;
  // The engine keeps its application for the life of the process; a repeated hook must not
  // make a second one.
  if (auto* existing = dynamic_cast<GameApp*>(engine::Application::getInstance())) {
    engine::log("main: application already created");
    return existing;
  }
  engine::log("main: native library entry, creating the application");
  return new GameApp();
}

}  // namespace tl
