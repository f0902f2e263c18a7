// The browser program: the game in a page, run on the page or in a worker. The driver
// (game_driver.js) loads the code, has the web backend decode what the title needs, then starts
// the game here and drives it with what page.js sends: display frames, input, visibility, and
// scripts through window.tidelark.runScript.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/library_entry.h"
#include "engine/backends/web/console_log.h"
#include "engine/backends/web/page_storage.h"
#include "engine/backends/web/storage_file_io.h"
#include "engine/core/clock.h"
#include "engine/core/comfort_settings.h"
#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "engine/core/font_metrics.h"
#include "engine/core/log.h"
#include "host/local_host.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"
#include "script/script_runner.h"
#include "script/session_recorder.h"
#include "script/state_hash.h"
#include "session/session.h"
#include "session/watch.h"
#include "web/fetch_board_transport.h"
#include "web/page_constants.h"
#include "web/page_script.h"
#include "web/web_device.h"

namespace {

constexpr const char* kAssetFolder = "/assets";
constexpr const char* kSaveFolder = "/save";
constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 640;
// The largest recording the board takes; a longer session keeps playing, unsent.
constexpr size_t kBoardRecordingBytes = 8u << 20;

// Everything the page plays with; made once by tl_web_start and kept for the page's life.
struct Page {
  tl::engine::PageStorage storage;
  std::unique_ptr<tl::engine::StorageFileIO> files;
  tl::web::WebDevice device;
  tl::web::FetchBoardTransport board;
  // With a board the session is recorded in memory from its start: each new best's run is sent.
  tl::script::SessionRecorder recorder;
  bool recording = false;
  std::unique_ptr<tl::session::Session> session;
  // Scripts run through one runner, so frames count on from one script to the next.
  std::ostringstream unusedOut, unusedErr;
  std::unique_ptr<tl::script::ScriptRunner> runner;
  bool manual = false;
  std::string scriptResult;
  std::string comfortText;
  // Watching a run instead of playing: the page was loaded for it and plays nothing else.
  std::unique_ptr<tl::session::Watch> watch;
  std::ostringstream watchDumps;
  std::string watchState;
  tl::session::Session* current() { return watch ? &watch->session() : session.get(); }
};

Page* gPage = nullptr;

// Log lines reach the console at their levels from the first one on (the page decodes the
// title's sounds before the start).
[[maybe_unused]] const bool gConsoleLog = (tl::engine::logToBrowserConsole(), true);

std::string recordingNote(bool hadSave) {
  char when[40] = "";
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  std::string note = std::string("Recorded in the browser page ") + when +
                     "; it replays with or without --no-render.\n";
  note += hadSave ? "It started from a save: the set lines restore its record in memory."
                  : "It started without a save: replay it with an empty --save-dir to match the\n"
                    "file on disk as well.";
  return note;
}

}  // namespace

extern "C" {

/// Starts the game. manual: only scripts step frames; seeded: every run is seeded with seed (0 to
/// 4294967295); saving: a PageSaving (this tab holds the save, another does, or the browser keeps
/// no storage); sound: Web Audio is there; board: the board's address, which the page's script
/// reaches (empty: none, the game plays offline). The page names a board only to the tab that
/// holds the save: that tab's record is the one a recording starts from, and only it may send
/// and drop the runs waiting beside the save.
EMSCRIPTEN_KEEPALIVE int tl_web_start(int manual, int seeded, uint32_t seed, int storeGrant,
                                      int saving, int sound, const char* board) {
  if (gPage) return 0;
  gPage = new Page();
  Page& page = *gPage;
  page.manual = manual != 0;
  const bool boarded = board && *board;
  // Dumps report log lines, as on the desktop; the capture is bounded.
  tl::engine::setLogCapture(true);
  // A manual or recorded page owns the clock: real time at the start, then 1/60 s a tick.
  if (page.manual || boarded) tl::engine::setWallTime(std::time(nullptr));
  const std::time_t startClock = tl::engine::wallTime();
  page.files = std::make_unique<tl::engine::StorageFileIO>(kSaveFolder, &page.storage,
                                                           &tl::engine::systemFileIO());
  using tl::web::PageSaving;
  page.files->setSaving(saving == int(PageSaving::Held));
  // Runs waiting for the board and the last run kept to watch may be large; the record's save
  // must not wait on them, nor fail with them.
  page.storage.keepApart(page.files->keyFor(std::string(kSaveFolder) + "/" +
                                            tl::session::BoardClient::kQueueFolder + "/"));
  page.storage.keepApart(
      page.files->keyFor(std::string(kSaveFolder) + "/" + tl::session::Session::kLastRunFile));
  if (saving == int(PageSaving::Elsewhere))
    tl::engine::log("web: another tab holds the save; this one plays without saving");
  if (saving == int(PageSaving::None))
    tl::engine::log("web: the browser keeps no storage; playing without saving");
  tl::engine::setFileIO(page.files.get());
  tl::engine::setAssetRoot(kAssetFolder);
  tl::PlayerStore().setDirectory(kSaveFolder);
  // A recording needs the seed it played with, so one is drawn when none was given. long is 32
  // bits here, but srand48 takes only the low 32 bits of its seed on every platform, so a seed
  // past 2^31 seeds the same generator as the desktop's.
  int64_t runSeed = seed;
  if (!seeded && boarded) runSeed = int64_t(std::random_device{}() & 0x7fffffff);
  if (seeded || boarded) tl::setRunSeedOverride(static_cast<long>(runSeed));
  const bool hadSave = tl::engine::fileIO().exists(tl::PlayerStore().savePath());

  tl::session::Config config;
  config.saveDir = kSaveFolder;
  config.store = storeGrant ? tl::LocalHost::StoreMode::Grant : tl::LocalHost::StoreMode::Cancel;
  config.clock = [&page] { return page.device.nanos(); };
  if (boarded) {
    config.board = &page.board;
    tl::engine::log("board: %s", board);
  }
  page.session = std::make_unique<tl::session::Session>(page.device, config);
  page.runner = std::make_unique<tl::script::ScriptRunner>(*page.session, page.session->events(),
                                                           page.unusedOut, page.unusedErr);

  auto* director = tl::engine::Director::getInstance();
  if (!director->getView())
    director->setView(std::make_unique<tl::engine::View>(tl::GameApp::kViewName));
  director->getView()->setFrameSize(kDesignWidth, kDesignHeight);
  page.device.open(page.session.get(), sound != 0);
  tl::GameApp* app = tl::libraryEntryHook(nullptr, nullptr);
  if (boarded) {
    // The record is loaded now; the recording starts from it.
    page.recorder.keepInMemory(kBoardRecordingBytes);
    page.recorder.begin(runSeed, startClock, recordingNote(hadSave));
    page.session->setRecorder(&page.recorder);
    page.runner->setRecorder(&page.recorder);
    page.session->setGameClock(true);
    page.recording = true;
  }
  app->applicationDidFinishLaunching();
  page.session->draw();
  return 1;
}

/// The page's answer to the board request id: its HTTP status (0: no answer at all) and body.
EMSCRIPTEN_KEEPALIVE void tl_web_board_answer(uint32_t id, int status, const char* body) {
  if (gPage) gPage->board.answer(id, status, body ? body : "");
}

/// Starts watching a run instead of playing (the page was loaded for it): text is the recording,
/// from names it for the log; a non-empty why says it could not be had (the board did not answer).
/// Nothing of the player's save is opened.
EMSCRIPTEN_KEEPALIVE int tl_web_watch(const char* text, const char* from, const char* why,
                                      int sound) {
  if (gPage) return 0;
  gPage = new Page();
  Page& page = *gPage;
  tl::engine::setAssetRoot(kAssetFolder);
  page.device.start(sound != 0);
  page.watch = std::make_unique<tl::session::Watch>(
      page.device, [&page](tl::session::Session& s) { page.device.attach(&s); }, &page.watchDumps);
  page.device.setWatch(page.watch.get());
  const std::string name = from ? from : "";
  if (why && *why)
    page.watch->fail(name, {"unavailable", why});
  else
    page.watch->open(text ? text : "", name);
  page.current()->draw();
  return 1;
}

/// The watch as JSON: {frame, total, plays, paused, ended, left, reason, problem, dumps (the
/// recording's dumps so far, the last play-through's last)}; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tl_web_watch_state() {
  if (!gPage || !gPage->watch) return "null";
  const tl::session::Watch& w = *gPage->watch;
  tl::script::Json state = {{"frame", w.frame()},   {"total", w.totalFrames()},
                            {"plays", w.plays()},   {"paused", w.paused()},
                            {"ended", w.ended()},   {"left", w.left()},
                            {"reason", w.reason()}, {"problem", w.problem()}};
  tl::script::Json dumps = tl::script::Json::array();
  std::istringstream lines(gPage->watchDumps.str());
  for (std::string line; std::getline(lines, line);)
    dumps.push_back(tl::script::Json::parse(line, nullptr, false));
  state["dumps"] = std::move(dumps);
  gPage->watchState = state.dump(-1, ' ', false, tl::script::Json::error_handler_t::replace);
  return gPage->watchState.c_str();
}

/// 1 once the player left the watch: the page loads the game again.
EMSCRIPTEN_KEEPALIVE int tl_web_watch_left() {
  return gPage && gPage->watch && gPage->watch->left() ? 1 : 0;
}

/// The page's storage refused a save after it was made (quota): the record is unsaved again and
/// the player is told.
EMSCRIPTEN_KEEPALIVE void tl_web_save_lost(const char* why) {
  if (gPage && gPage->files) tl::PlayerStore().reportLostFlush(why && *why ? why : "disk full");
}

/// The shipped font as "family<TAB>asset path", for the page to declare before the start.
EMSCRIPTEN_KEEPALIVE const char* tl_web_font_face() {
  static std::string face;
  const tl::engine::FontMetrics& font = tl::engine::shippedFont();
  face = std::string(font.family) + "\t" + font.file;
  return face.c_str();
}

/// Director ticks run so far (benchmarks count the real-time rate with it).
EMSCRIPTEN_KEEPALIVE double tl_web_ticks() {
  return double(tl::engine::Director::getInstance()->getTotalFrames());
}

/// A display frame (requestAnimationFrame's time stamp, milliseconds).
EMSCRIPTEN_KEEPALIVE void tl_web_frame(double milliseconds) {
  if (gPage && !gPage->manual) gPage->device.frame(milliseconds);
}

/// Draws the current frame again (resizing the canvas clears it).
EMSCRIPTEN_KEEPALIVE void tl_web_draw() {
  if (gPage) gPage->current()->draw();
}

/// The numbers the page passes to the functions here, by name (page_constants.h); valid for the
/// page's life.
EMSCRIPTEN_KEEPALIVE const char* tl_web_page_constants() {
  static const std::string text = tl::web::pageConstantsJson();
  return text.c_str();
}

/// source: the mouse or a touch, phase: down, move, up or cancel (as the finger numbers them);
/// x, y in design units. Any other source or phase is ignored.
EMSCRIPTEN_KEEPALIVE void tl_web_pointer(int source, int phase, float x, float y) {
  using Finger = tl::input::Finger;
  const bool knownSource =
      source == int(Finger::Source::Mouse) || source == int(Finger::Source::Touch);
  if (!gPage || !knownSource || phase < int(Finger::Phase::Down) ||
      phase > int(Finger::Phase::Cancel))
    return;
  gPage->current()->pointer(Finger::Source(source), Finger::Phase(phase), {x, y});
}

/// key: a PageKey (Space or Up hold the finger; the back key; the arrows turn the ranking
/// panel's pages); down 1 pressed, 0 released.
EMSCRIPTEN_KEEPALIVE void tl_web_key(int key, int down) {
  if (!gPage) return;
  tl::session::Session* session = gPage->current();
  if (key == int(tl::web::PageKey::Hold)) session->holdKey(down != 0);
  if (key == int(tl::web::PageKey::Back)) session->backKey(down != 0);
  if (down && (key == int(tl::web::PageKey::Previous) || key == int(tl::web::PageKey::Next)))
    session->pageKey(key == int(tl::web::PageKey::Next));
}

/// A volume key: music 1 for the music, 0 for the effects; up 1 raises it, 0 lowers it.
EMSCRIPTEN_KEEPALIVE void tl_web_volume_key(int music, int up) {
  if (!gPage) return;
  gPage->current()->volumeKey(music ? tl::session::Volume::Music : tl::session::Volume::Effects,
                              up != 0);
}

/// The comfort settings the game plays with, in the settings file's text form; valid until the
/// next call.
EMSCRIPTEN_KEEPALIVE const char* tl_web_comfort() {
  if (!gPage) return "";
  gPage->comfortText = tl::engine::serializeComfortSettings(tl::engine::comfortSettings());
  return gPage->comfortText.c_str();
}

/// New comfort settings from the page's panel, in the settings file's text form (keys left out
/// keep their defaults); 0 and a log line, the settings unchanged, when the text is damaged.
EMSCRIPTEN_KEEPALIVE int tl_web_set_comfort(const char* text) {
  if (!gPage) return 0;
  tl::engine::ComfortSettings settings;
  std::string why;
  if (!tl::engine::parseComfortSettings(text ? text : "", &settings, &why)) {
    tl::engine::logAt(tl::engine::LogLevel::Warn, "web: comfort settings refused: %s", why.c_str());
    return 0;
  }
  gPage->current()->setComfort(settings);
  return 1;
}

/// The tab that held the save has closed and this one holds it now: it saves from here on,
/// starting from the record that tab left (this tab's own play was never saved), so nothing that
/// tab saved is written over.
EMSCRIPTEN_KEEPALIVE void tl_web_take_save() {
  if (!gPage || !gPage->files || gPage->files->saving()) return;
  gPage->files->setSaving(true);
  tl::PlayerStore().reload();
  tl::LoadPlayerRecord();
  tl::engine::logAt(tl::engine::LogLevel::Info,
                    "web: the other tab has closed; this one saves from now on");
}

/// 1 once the game asked to close (the title's close button): the page shows it closed.
EMSCRIPTEN_KEEPALIVE int tl_web_ended() {
  return tl::engine::Director::getInstance()->isEnded() ? 1 : 0;
}

/// The page covers the game (rotate hint, settings, hidden, sound taken): a run pauses now.
EMSCRIPTEN_KEEPALIVE void tl_web_cover() {
  if (gPage) gPage->current()->cover();
}

/// held 1: the screen waits for its images (no ticks run); 0: it plays on from where it was.
EMSCRIPTEN_KEEPALIVE void tl_web_hold(int held) {
  if (gPage) gPage->device.hold(held != 0);
}

EMSCRIPTEN_KEEPALIVE void tl_web_visibility(int visible) {
  using tl::session::Lifecycle;
  if (gPage) gPage->current()->lifecycle(visible ? Lifecycle::Shown : Lifecycle::Hidden);
}

/// Runs a script; the JSON result stays valid until the next call. With hashFrames, the result
/// also holds the run's state hash after each of its frames.
EMSCRIPTEN_KEEPALIVE const char* tl_web_run_script(const char* text, int hashFrames) {
  if (!gPage)
    return "{\"status\":\"failed\",\"dumps\":[],\"errors\":[\"the game has not started\"]}";
  if (gPage->watch)
    return "{\"status\":\"failed\",\"dumps\":[],\"errors\":[\"the page is watching a run\"]}";
  Page& page = *gPage;
  const bool hadClock = tl::engine::isWallTimeSet();
  if (!hadClock) tl::engine::setWallTime(std::time(nullptr));
  std::vector<uint64_t> hashes;
  if (hashFrames)
    page.runner->setAfterFrame(
        [&](uint64_t frame) { hashes.push_back(tl::script::stateHash(frame)); });
  const tl::script::ScriptResult result = page.runner->runScript(text ? text : "");
  page.runner->setAfterFrame({});
  page.scriptResult = tl::web::scriptResultJson(result, hashFrames ? &hashes : nullptr);
  // In real time the system clock comes back after the script; in manual mode scripts own it,
  // and a recorded session keeps its own clock, which follows the real one as it plays.
  if (!page.manual && !page.recording) tl::engine::useSystemWallTime();
  page.session->draw();
  return page.scriptResult.c_str();
}

}  // extern "C"
