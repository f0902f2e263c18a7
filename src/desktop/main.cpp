// tidelark: the desktop game. Plays in a window, or headless for scripted runs and screenshots.
#include <SDL.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/game_app.h"
#include "app/library_entry.h"
#include "desktop/desktop_platform.h"
#include "desktop/options.h"
#include "desktop/recording_host.h"
#include "desktop/script.h"
#include "desktop/script_runner.h"
#include "desktop/state_dump.h"
#include "engine/core/clock.h"
#include "engine/core/file_io.h"
#include "engine/core/key_value_store.h"
#include "engine/core/log.h"
#include "host/desktop_host.h"
#include "scenes/game/run_seed.h"

namespace {

using tl::desktop::Options;

// assets/ beside the program (where the build puts it), else assets/ in the working folder.
std::string findAssetDir(const Options& options) {
  if (!options.assetDir.empty()) return options.assetDir;
  if (char* base = SDL_GetBasePath()) {
    std::string dir = std::string(base) + "assets";
    SDL_free(base);
    if (tl::engine::fileIO().exists(dir)) return dir;
  }
  return "assets";
}

bool readScript(const std::string& source, std::vector<tl::desktop::ScriptCommand>* commands) {
  std::string error;
  bool ok = false;
  if (source == "-") {
    ok = tl::desktop::parseScript(std::cin, commands, &error);
  } else {
    std::ifstream file(source);
    if (!file) {
      std::cerr << "tidelark: cannot read the script " << source << "\n";
      return false;
    }
    ok = tl::desktop::parseScript(file, commands, &error);
  }
  if (!ok) std::cerr << "script " << (source == "-" ? "<stdin>" : source) << " " << error << "\n";
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  tl::desktop::ParseResult parsed = tl::desktop::parseOptions(argc, argv, &options);
  if (!parsed.run) {
    (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message << std::endl;
    return parsed.exitCode;
  }
  tl::engine::setLogLevel(options.logLevel);

  const bool scripted = !options.script.empty();
  std::vector<tl::desktop::ScriptCommand> commands;
  if (scripted) {
    if (!readScript(options.script, &commands)) return 1;
    tl::engine::setLogCapture(true);
    // A scripted run owns the clock: real time at the start, then 1/60 s per frame.
    tl::engine::setWallTime(std::time(nullptr));
  }

  tl::engine::setAssetRoot(findAssetDir(options));
  tl::engine::KeyValueStore::getInstance().setDirectory(options.saveDir);
  if (options.seed) tl::setRunSeedOverride(*options.seed);

  tl::DesktopHost::StoreMode storeMode = tl::DesktopHost::StoreMode::Cancel;
  tl::DesktopHost::parseStoreMode(options.store.empty() ? "cancel" : options.store, &storeMode);
  tl::DesktopHost host(options.saveDir, storeMode);
  tl::desktop::RecordingHost recorder(&host);
  tl::setHostServices(&recorder);
  tl::desktop::EventLog events(&recorder);

  auto platform = std::make_unique<tl::desktop::DesktopPlatform>(options, &host, &events);
  std::string error;
  if (!platform->open(&error)) {
    std::cerr << "tidelark: " << error << std::endl;
    tl::setHostServices(nullptr);
    return 1;
  }

  tl::GameApp* app = tl::libraryEntryHook(nullptr, nullptr);
  app->applicationDidFinishLaunching();

  int code = 0;
  bool closedByPlayer = false;
  if (scripted) {
    tl::desktop::ScriptRunner runner(*platform, events, std::cout, std::cerr);
    code = runner.run(commands);
    if (code == 0 && options.frames > 0 && !runner.stepFrames(options.frames)) code = 1;
  } else {
    closedByPlayer = platform->play(options.frames);
  }
  if (code == 0 && !options.screenshot.empty()) {
    std::string why;
    if (!platform->screenshot(options.screenshot, &why)) {
      std::cerr << "tidelark: screenshot failed: " << why << std::endl;
      code = 1;
    }
  }
  // A played session keeps what happened; a scripted or counted run leaves the save as the
  // game itself wrote it.
  if (closedByPlayer || (!scripted && options.frames < 0)) app->SaveData(true);

  tl::setHostServices(nullptr);
  platform.reset();
  return code;
}
