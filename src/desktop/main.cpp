// tidelark: the desktop game. Plays in a window, or headless for scripted runs and screenshots.
#include <SDL.h>

#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "app/game_app.h"
#include "app/library_entry.h"
#include "desktop/desktop_platform.h"
#include "desktop/options.h"
#include "engine/core/clock.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/save_lock.h"
#include "host/desktop_host.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"
#include "script/recording_host.h"
#include "script/script.h"
#include "script/script_runner.h"
#include "script/session_recorder.h"
#include "script/state_dump.h"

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

std::string recordingNote(const Options& options) {
  char when[40] = "";
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  // Text is measured by the renderer, so a replay needs the same kind for the same layout.
  std::string note = std::string("Recorded ") + when +
                     (options.noRender ? " with --no-render: replay it with --no-render too.\n"
                                       : " with a renderer: replay it without --no-render.\n");
  const bool hadSave = tl::engine::fileIO().exists(tl::PlayerStore().savePath());
  // The set lines below restore the record in memory; the file is the replay's own.
  note += hadSave ? "It started from a save file: the set lines restore its record in memory; "
                    "replay it\nfrom a copy of that save to match the file on disk as well."
                  : "It started without a save file: replay it with an empty --save-dir to "
                    "match the\nfile on disk as well.";
  return note;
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

  // One writer per save folder: taken before anything is read, held until the program ends.
  tl::engine::FolderLock saveLock(options.saveDir, tl::kSaveLockFileName);
  saveLock.acquire();

  const bool scripted = !options.script.empty();
  const bool recording = !options.record.empty();
  std::vector<tl::desktop::ScriptCommand> commands;
  if (scripted) {
    if (!readScript(options.script, &commands)) return 1;
    tl::engine::setLogCapture(true);
  }
  // A scripted or recorded run owns the clock: real time at the start, then 1/60 s per frame.
  if (scripted || recording) tl::engine::setWallTime(std::time(nullptr));
  const std::time_t startClock = tl::engine::wallTime();

  tl::desktop::SessionRecorder sessionRecorder;
  std::string error;
  if (recording && !sessionRecorder.open(options.record, &error)) {
    std::cerr << "tidelark: " << error << std::endl;
    return 1;
  }

  tl::engine::setAssetRoot(findAssetDir(options));
  tl::PlayerStore().setDirectory(options.saveDir);
  tl::engine::guardSaves(saveLock, {&tl::PlayerStore()});
  const std::string note = recording ? recordingNote(options) : std::string();
  std::optional<long> seed = options.seed;
  // A recording needs the seed it played with, so one is drawn here when none was given.
  if (recording && !seed) seed = long(std::random_device{}() & 0x7fffffff);
  if (seed) tl::setRunSeedOverride(*seed);

  tl::DesktopHost::StoreMode storeMode = tl::DesktopHost::StoreMode::Cancel;
  tl::DesktopHost::parseStoreMode(options.store.empty() ? "cancel" : options.store, &storeMode);
  tl::DesktopHost host(options.saveDir, storeMode, &saveLock);
  tl::desktop::RecordingHost recorder(&host, storeMode == tl::DesktopHost::StoreMode::Grant);
  tl::setHostServices(&recorder);
  tl::desktop::EventLog events(&recorder);

  auto platform = std::make_unique<tl::desktop::DesktopPlatform>(options, &host, &events);
  if (!platform->open(&error)) {
    std::cerr << "tidelark: " << error << std::endl;
    tl::setHostServices(nullptr);
    return 1;
  }

  tl::GameApp* app = tl::libraryEntryHook(nullptr, nullptr);
  if (recording) {
    // The record is loaded now; the recording starts from it.
    sessionRecorder.begin(*seed, startClock, note);
    platform->setRecorder(&sessionRecorder);
    platform->setGameClock(true);
  }
  app->applicationDidFinishLaunching();
  if (options.autoplay) platform->setAutoplay(true);

  int code = 0;
  bool closedByPlayer = false;
  if (scripted) {
    tl::desktop::ScriptRunner runner(*platform, events, std::cout, std::cerr);
    if (recording) runner.setRecorder(&sessionRecorder);
    code = runner.run(commands);
    if (code == 0 && options.frames > 0 && !runner.stepFrames(options.frames)) code = 1;
  } else {
    closedByPlayer = platform->play(options.frames);
  }
  if (recording) {
    // The state before the exit's own save: a replay ends there too.
    if (!sessionRecorder.finish(tl::desktop::snapshotState(sessionRecorder.frame()), &error)) {
      std::cerr << "tidelark: " << error << std::endl;
      code = 1;
    }
    platform->setRecorder(nullptr);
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
