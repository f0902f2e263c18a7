// tidelark: the desktop game. Plays in a window, or headless for scripted runs and screenshots.
#include <SDL.h>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include "app/game_app.h"
#include "app/library_entry.h"
#include "desktop/desktop_device.h"
#include "desktop/http_board_transport.h"
#include "desktop/options.h"
#include "desktop/output_paths.h"
#include "desktop/script_file.h"
#include "engine/core/clock.h"
#include "engine/core/comfort_settings_file.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/save_lock.h"
#include "host/local_host.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"
#include "script/script.h"
#include "script/script_runner.h"
#include "script/session_recorder.h"
#include "script/state_dump.h"
#include "session/session.h"
#include "session/watch.h"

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

std::string recordingNote() {
  char when[40] = "";
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  // Text is measured from the shipped font, so any renderer (or none) replays the same layout.
  std::string note =
      std::string("Recorded ") + when + "; it replays with or without --no-render.\n";
  const bool hadSave = tl::engine::fileIO().exists(tl::PlayerStore().savePath());
  // The set lines below restore the record in memory; the file is the replay's own.
  note += hadSave ? "It started from a save file: the set lines restore its record in memory; "
                    "replay it\nfrom a copy of that save to match the file on disk as well."
                  : "It started without a save file: replay it with an empty --save-dir to "
                    "match the\nfile on disk as well.";
  return note;
}

// The largest recording the board takes; a longer session keeps playing, unsent.
constexpr size_t kBoardRecordingBytes = 8u << 20;
constexpr int kBoardSettleSeconds = 10;

// Everything a run of the program holds, in the order it is made and the reverse it goes.
struct Program {
  explicit Program(const Options& o)
      : options(o),
        outputs(o.saveDir, o.script, o.outputDir),
        saveLock(o.saveDir, tl::kSaveLockFileName) {}
  const Options& options;
  // What the run may write: checked before anything is opened.
  tl::desktop::OutputPaths outputs;
  // One writer per save folder: taken before anything is read, held until the program ends.
  tl::engine::FolderLock saveLock;
  tl::desktop::ScriptFile script;
  tl::script::SessionRecorder sessionRecorder;
  std::optional<long> seed;
  std::string note;
  std::time_t startClock = 0;
  bool scripted() const { return !options.script.empty(); }
  bool recording() const { return !options.record.empty(); }
  // A board replays each new best, so the session is recorded in memory from its start.
  bool boarded() const { return !options.board.empty(); }
  // The player's last run is kept beside the save from a session played in a window, or
  // recorded.
  bool keepsRuns() const {
    return boarded() || recording() || (!scripted() && !options.headless && options.frames < 0);
  }
};

// The outputs, the script, the clock and the recording file: all that can fail before the game
// starts.
bool prepare(Program& p) {
  std::string error;
  for (const auto& [what, path] :
       {std::pair{"--record", p.options.record}, std::pair{"--screenshot", p.options.screenshot}}) {
    if (!path.empty() && !p.outputs.claim(what, path, &error)) {
      std::cerr << "tidelark: " << error << std::endl;
      return false;
    }
  }
  p.saveLock.acquire();
  if (p.scripted()) {
    if (!p.script.open(p.options.script, &error)) {
      std::cerr << error << std::endl;
      return false;
    }
    tl::engine::setLogCapture(true);
  }
  // A scripted or recorded run owns the clock: real time at the start, then 1/60 s per frame.
  if (p.scripted() || p.keepsRuns()) tl::engine::setWallTime(std::time(nullptr));
  p.startClock = tl::engine::wallTime();
  tl::engine::setAssetRoot(findAssetDir(p.options));
  tl::PlayerStore().setDirectory(p.options.saveDir);
  tl::engine::guardSaves(p.saveLock, {&tl::PlayerStore()});
  // Opened only once the record is loaded, so no mistake of ours can empty it first.
  if (p.recording() && !p.sessionRecorder.open(p.options.record, &error)) {
    std::cerr << "tidelark: " << error << std::endl;
    return false;
  }
  if (p.keepsRuns()) p.note = recordingNote();
  p.seed = p.options.seed;
  // A recording needs the seed it played with, so one is drawn here when none was given.
  if ((p.keepsRuns()) && !p.seed) p.seed = long(std::random_device{}() & 0x7fffffff);
  if (p.seed) tl::setRunSeedOverride(*p.seed);
  return true;
}

// Runs the script, or plays; returns the exit code and whether the player closed the window.
int playOrRunScript(Program& p, tl::desktop::DesktopDevice& device, tl::session::Session& session,
                    bool* closedByPlayer) {
  if (!p.scripted()) {
    *closedByPlayer = device.play(p.options.frames);
    return 0;
  }
  tl::desktop::ScriptShots shots(session, p.outputs);
  tl::script::ScriptRunner runner(shots, session.events(), std::cout, std::cerr);
  if (p.keepsRuns()) runner.setRecorder(&p.sessionRecorder);
  tl::script::ScriptReader reader(p.script.stream());
  int code = runner.run(reader);
  if (!reader.error().empty())
    std::cerr << "script " << p.script.name() << " " << reader.error() << std::endl;
  if (code == 0 && p.options.frames > 0 && !runner.stepFrames(p.options.frames)) code = 1;
  return code;
}

// The recording's closing state and the --screenshot, once the run is over.
int finishRun(Program& p, tl::session::Session& session, int code) {
  std::string error;
  if (p.keepsRuns()) {
    // The state before the exit's own save: a replay ends there too.
    if (!p.sessionRecorder.finish(tl::script::snapshotState(p.sessionRecorder.frame()), &error)) {
      std::cerr << "tidelark: " << error << std::endl;
      code = 1;
    }
    session.setRecorder(nullptr);
  }
  if (code == 0 && !p.options.screenshot.empty()) {
    if (!session.screenshot(p.options.screenshot, &error)) {
      std::cerr << "tidelark: screenshot failed: " << error << std::endl;
      code = 1;
    }
  }
  return code;
}

// Runs that wait for the board get a few seconds to go out when the player quits: the save is
// written by then, and a best set just before quitting is the one most worth sending.
void settleBoard(tl::session::Session& session) {
  using Clock = std::chrono::steady_clock;
  tl::session::BoardClient& board = session.board();
  if (!board.hasBoard()) return;
  const auto end = Clock::now() + std::chrono::seconds(kBoardSettleSeconds);
  const int failuresBefore = board.failures();
  // Until the queue is empty, or a try failed (the board is away: the runs wait for next time).
  while (Clock::now() < end) {
    board.tick(std::chrono::duration<double>(Clock::now().time_since_epoch()).count());
    if (!board.sending() && (board.status().waiting == 0 || board.failures() > failuresBefore))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The game from its launch to the end of the run.
int runGame(Program& p, tl::desktop::DesktopDevice& device, tl::session::Session& session) {
  tl::GameApp* app = tl::libraryEntryHook(nullptr, nullptr);
  if (p.keepsRuns()) {
    // The record is loaded now; the recording starts from it.
    p.sessionRecorder.keepInMemory(kBoardRecordingBytes);
    p.sessionRecorder.begin(*p.seed, p.startClock, p.note);
    session.setRecorder(&p.sessionRecorder);
    session.setGameClock(true);
  }
  app->applicationDidFinishLaunching();
  if (p.options.autoplay) session.setAutoplay(true);
  bool closedByPlayer = false;
  int code = playOrRunScript(p, device, session, &closedByPlayer);
  code = finishRun(p, session, code);
  settleBoard(session);
  // A played session keeps what happened; a scripted or counted run leaves the save as the
  // game itself wrote it.
  if (closedByPlayer || (!p.scripted() && p.options.frames < 0)) app->SaveData(true);
  return code;
}

// --watch: the recording plays on a save of its own; the player's save folder is only read for
// the volumes and the flashing, never locked or written.
int watchRecording(Options options) {
  tl::engine::setAssetRoot(findAssetDir(options));
  const tl::engine::ComfortSettings comfort = tl::engine::loadSettingsFile(options.saveDir);
  if (!options.musicVolume) options.musicVolume = comfort.musicVolume;
  if (!options.effectsVolume) options.effectsVolume = comfort.effectsVolume;
  options.reducedFlash = options.reducedFlash || comfort.reducedFlash;
  tl::desktop::DesktopDevice device(options);
  std::string error;
  if (!device.start(&error)) {
    std::cerr << "tidelark: " << error << std::endl;
    return 1;
  }
  int code = 0;
  {
    tl::session::Watch watch(
        device, [&device](tl::session::Session& s) { device.attach(&s); }, &std::cout);
    watch.openFile(options.watch);
    device.watch(watch);
    if (watch.refused()) {
      std::cerr << "tidelark: cannot watch " << options.watch << ": " << watch.problem() << " ("
                << watch.reason() << ")" << std::endl;
      code = 1;
    }
  }
  device.close();
  return code;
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
  if (!options.watch.empty()) return watchRecording(options);
  Program program(options);
  if (!prepare(program)) return 1;

  tl::session::Config config;
  config.saveDir = options.saveDir;
  tl::LocalHost::parseStoreMode(options.store.empty() ? "cancel" : options.store, &config.store);
  config.lock = &program.saveLock;
  std::unique_ptr<tl::desktop::HttpBoardTransport> board;
  if (!options.board.empty()) {
    board = std::make_unique<tl::desktop::HttpBoardTransport>(options.board);
    config.board = board.get();
    tl::engine::log("board: %s", options.board.c_str());
  }
  tl::desktop::DesktopDevice device(options);
  int code = 1;
  {
    tl::session::Session session(device, config);
    std::string error;
    if (device.open(&session, &error))
      code = runGame(program, device, session);
    else
      std::cerr << "tidelark: " << error << std::endl;
    device.close();
  }
  return code;
}
