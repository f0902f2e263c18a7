/*
 * Runs one game between the device's events and the engine's global slots for the host, the
 * overlay and the backends. Input and played ticks go to a watch while one is set, otherwise to
 * the finger and to tick(), where the store, the director, the recorder and the board take their
 * turns. Store answers, clock settings and going away or coming back are written to the recorder
 * before the game acts on them, so a replay meets them at the same point. Absence is kept in two
 * flags: inBackground_ for what the game was told, hidden_ for the sound and the pacing.
 */
#include "session/session.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>

#include "app/cover_pause.h"
#include "app/run_finished.h"
#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/backend.h"
#include "engine/core/clock.h"
#include "engine/core/comfort_settings_file.h"
#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "host/host_bridge.h"
#include "record/player_record.h"
#include "script/session_recorder.h"
#include "session/device.h"

namespace tl::session {

namespace {
// What the board client last heard, as the ranking panel shows it.
BoardView viewOf(const BoardStatus& status) {
  BoardView view;
  view.online = status.online;
  // The board's numbers are 64 bits wide and the panel's are int, so they are clamped before the
  // cast: -5 shows as 0, and 3000000000 as 2147483647.
  view.best = int(std::clamp<int64_t>(status.best, 0, INT32_MAX));
  view.place = int(std::clamp<int64_t>(status.place, 0, INT32_MAX));
  for (const BoardLine& line : status.top)
    view.top.push_back({line.name, int(std::clamp<int64_t>(line.score, 0, INT32_MAX))});
  return view;
}

// Seconds the game's clock may trail or lead the real one before it is set again.
constexpr std::time_t kMaxClockDrift = 1;
constexpr double kTickSeconds = 1.0 / engine::FramePacer::kTicksPerSecond;
}  // namespace

// --- set-up ---------------------------------------------------------------------------------

Session::Session(Device& device, const Config& config)
    : device_(device),
      saveDir_(config.saveDir),
      host_(config.saveDir, config.store, config.lock),
      recording_(&host_, config.store == LocalHost::StoreMode::Grant),
      events_(&recording_),
      pacer_(config.clock),
      finger_(&autoplay_),
      board_(config.saveDir, config.board) {
  // The game is given the recording wrapper, not host_ itself, so its calls pass through the
  // wrapper first. The destructor compares against this same address.
  setHostServices(&recording_);
  // The run is handed over after the tick that ended it, with the state it ended in.
  host_.setNewBestListener([this](int) { newBestToSend_ = true; });
  host_.setLeaderboardDisplay([this] { openBoardPanel(); });
  engine::Director::getInstance()->setOverlay(this);
}

// Clears a global slot only where it still points at this session. A new session may be built
// before the old one is destroyed, as when a unique_ptr is assigned, and the old one must not then
// unhook its successor.
Session::~Session() {
  if (hostServices() == &recording_) setHostServices(nullptr);
  auto* director = engine::Director::getInstance();
  if (director->getOverlay() == this) director->setOverlay(nullptr);
  dropBackends();
}

// The file comes first and the options go over it; reducedFlash can only switch the setting on, as
// false leaves the file's value. Nothing is written here, but comfort_ now holds the mix, and a
// later setComfort() saves all of it. The sound is not touched either: useBackends() passes the
// volumes on, so call this before it.
void Session::loadComfort(const ComfortOptions& options) {
  comfort_ = saveDir_.empty() ? engine::ComfortSettings{} : engine::loadSettingsFile(saveDir_);
  if (options.musicVolume) comfort_.musicVolume = *options.musicVolume;
  if (options.effectsVolume) comfort_.effectsVolume = *options.effectsVolume;
  if (options.reducedFlash) comfort_.reducedFlash = true;
  engine::setComfortSettings(comfort_);
}

void Session::useBackends(engine::RenderBackend* render, engine::AudioBackend* audio) {
  render_ = render;
  audio_ = audio;
  engine::Director::getInstance()->setRenderBackend(render_);
  // The volumes are set before the engine gets the backend, so nothing is played through it at
  // another level first.
  if (audio_) audio_->setVolumes(comfort_.musicVolume, comfort_.effectsVolume);
  engine::AudioEngine::getInstance().setBackend(audio_);
  // Time spent setting up must not come due as a burst of ticks.
  pacer_.reset();
}

void Session::dropBackends() {
  auto* director = engine::Director::getInstance();
  // Another session may have put its own backend in by now; that one stays.
  if (render_ && director->getRenderBackend() == render_) director->setRenderBackend(nullptr);
  engine::AudioEngine& sound = engine::AudioEngine::getInstance();
  if (audio_ && sound.backend() == audio_) sound.setBackend(nullptr);
  render_ = nullptr;
  audio_ = nullptr;
}

// --- comfort settings -----------------------------------------------------------------------

void Session::setComfort(const engine::ComfortSettings& settings) {
  // Equal settings end here, without a log line or a write to the file.
  if (settings == comfort_) return;
  // Compared before comfort_ is overwritten; afterwards the two would always be equal.
  const bool flashChanged = settings.reducedFlash != comfort_.reducedFlash;
  comfort_ = settings;
  engine::setComfortSettings(comfort_);
  if (audio_) audio_->setVolumes(comfort_.musicVolume, comfort_.effectsVolume);
  engine::log("volumes: music %d, effects %d", comfort_.musicVolume, comfort_.effectsVolume);
  if (flashChanged) engine::log("reduced flash %s", comfort_.reducedFlash ? "on" : "off");
  if (!saveDir_.empty()) engine::saveSettingsFile(saveDir_, comfort_);
}

// The new value sounds at once and is kept for the next start.
void Session::volumeKey(Volume which, bool up) {
  engine::ComfortSettings next = comfort_;
  int* volume = which == Volume::Music ? &next.musicVolume : &next.effectsVolume;
  const int step = engine::ComfortSettings::kVolumeStep;
  *volume = engine::stepVolume(*volume, up ? step : -step);
  // At the end of the range the step changes nothing and setComfort() returns early, yet the sign
  // below is still shown, so the key gets an answer.
  setComfort(next);
  volumeSign_.show(which == Volume::Music ? VolumeSign::Which::Music : VolumeSign::Which::Effects,
                   *volume);
}

// --- input ----------------------------------------------------------------------------------

void Session::pointer(input::Finger::Source source, input::Finger::Phase phase,
                      engine::Vec2 point) {
  // The source is dropped here: a watch takes a mouse and a touch alike.
  if (watching_) return watching_->pointer(phase, point);
  finger_.pointer(source, phase, point);
}

void Session::holdKey(bool down) {
  if (watching_) return watching_->key(Watching::Key::Pause, down);
  finger_.holdKey(down);
}

void Session::backKey(bool down) {
  if (watching_) return watching_->key(Watching::Key::Leave, down);
  finger_.backKey(down);
}

// In a watch only the previous key counts, as a restart, and it is sent as a press with no release
// to follow. Outside one, the keys do nothing until the panel is open.
void Session::pageKey(bool next) {
  if (watching_) {
    if (!next) watching_->key(Watching::Key::Restart, true);
    return;
  }
  if (panel_.isOpen())
    panel_.showPage(next ? BoardPanel::Page::Achievements : BoardPanel::Page::Board);
}

// --- over the game --------------------------------------------------------------------------

// The host's record gives the achievements' progress; the board view what a board client last
// brought (offline without one), with the record's best when that is higher.
void Session::openBoardPanel() {
  // In the order of the host's achievement numbers, which start at 1, hence the i - 1 below. A
  // larger kAchievementCount would leave null names at the end, so the two change together.
  static const char* const kNames[LocalHost::kAchievementCount] = {
      "900 SHELLS", "300m RUN", "50 ITEMS BOUGHT", "600m RUN", "1000m RUN"};
  std::vector<Achievement> achievements;
  for (int i = 1; i <= LocalHost::kAchievementCount; ++i)
    achievements.push_back(
        {kNames[i - 1], host_.achievementProgress(i), LocalHost::achievementTarget(i)});
  // The panel opens with what is known now; tick() hands it the newer board for as long as it is
  // open.
  if (board_.hasBoard()) board_.refresh();
  const std::string lastRun = lastRunPath();
  panel_.open(boardView(), std::move(achievements),
              !lastRun.empty() && engine::fileIO().exists(lastRun));
  engine::log("ranking panel open");
}

// Only the best score is raised: with 1200 from the host's view and a g_highscore of 1500 the
// panel shows 1500, while the place stays as it was.
BoardView Session::boardView() const {
  BoardView view = host_.boardView();
  view.best = std::max(view.best, g_highscore);
  return view;
}

void Session::paint(engine::DrawList& list) const {
  panel_.paint(list);
  if (watching_) watching_->paint(list);
  volumeSign_.paint(list);
}

// --- the last run ---------------------------------------------------------------------------

std::string Session::lastRunPath() const {
  return saveDir_.empty() ? std::string() : saveDir_ + "/" + kLastRunFile;
}

// Written aside and renamed over the last one, like every file beside the save.
void Session::keepLastRun(const std::string& run) {
  // The run is empty when no recorder is set.
  if (saveDir_.empty() || run.empty()) return;
  // Exactly 8388608 bytes are still kept. A run over the limit leaves the file of an earlier run
  // in place.
  if (run.size() > kLastRunMaxBytes) {
    engine::logAt(engine::LogLevel::Warn, "watch: the last run is larger than %zu bytes; not kept",
                  kLastRunMaxBytes);
    return;
  }
  if (!engine::replaceFile(engine::fileIO(), saveDir_, lastRunPath(), run))
    engine::logAt(engine::LogLevel::Warn, "watch: cannot keep the last run in %s", kLastRunFile);
}

// Each failure is only logged, and the game goes on as before.
void Session::watchLastRun() {
  std::string why;
  const std::string path = lastRunPath();
  if (path.empty() || !engine::fileIO().exists(path)) {
    engine::logAt(engine::LogLevel::Warn, "watch: no last run kept here");
    return;
  }
  if (device_.watchRecording(path, &why))
    engine::log("watch: the last run plays apart from the game");
  else
    engine::logAt(engine::LogLevel::Warn, "watch: cannot show the last run: %s", why.c_str());
}

// A run that ended this tick is kept as the last run, and a new best goes to the board, each
// with the recording so far closed with the state as it is.
void Session::afterRunTick() {
  // The run counts as ended on the one tick where runIsOver() turns true; while it stays true,
  // runWasOver_ keeps the same run from being kept again.
  const bool over = runIsOver();
  const bool ended = over && !runWasOver_;
  runWasOver_ = over;
  if (!newBestToSend_ && !ended) return;
  // Taken only when something needs it, and once for both uses when a run ends with a new best.
  // tick() calls this after tickDone(), so the frame just played is counted in the snapshot.
  const std::string run =
      recorder_ ? recorder_->snapshot(script::snapshotState(recorder_->frame())) : "";
  if (newBestToSend_ && !run.empty()) board_.submit(run);
  // Cleared even when there was no recording to send, so a new best is not tried again on later
  // ticks.
  newBestToSend_ = false;
  if (ended) keepLastRun(run);
}

// --- lifecycle ------------------------------------------------------------------------------

void Session::lifecycle(Lifecycle event) {
  switch (event) {
    case Lifecycle::Hidden:
      if (watching_) {
        // A watch pauses and falls silent; the game under it never learns of it.
        watching_->cover();
        // hidden_ still has its old value here, so a second Hidden does not pause the sound twice.
        if (!hidden_ && audio_) audio_->pauseAll();
        hidden_ = true;
        break;
      }
      hide();
      break;
    case Lifecycle::Shown:
      if (watching_) {
        if (hidden_ && audio_) audio_->resumeAll();
        hidden_ = false;
        // The time spent hidden is dropped, or the watch would race to catch up.
        pacer_.reset();
        break;
      }
      show();
      break;
    case Lifecycle::FocusLost:
      if (watching_) break;
      toBackground();
      break;
    case Lifecycle::FocusGained:
      // Focus may come back while the window is still hidden; the game then waits for Shown.
      if (!hidden_ && !watching_) toForeground();
      break;
  }
}

void Session::cover() {
  if (watching_) return watching_->cover();
  finger_.lift();  // a finger down on a covered canvas cannot be let go there
  pauseRunForCover();
}

// Safe to call twice: when FocusLost is followed by Hidden, the recorder gets one "background"
// line and the game one call.
void Session::toBackground() {
  if (inBackground_) return;
  inBackground_ = true;
  // A finger that was down when the window went away would otherwise stay down for ever.
  finger_.lift();
  if (recorder_) recorder_->command("background");
  if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void Session::toForeground() {
  if (!inBackground_) return;
  inBackground_ = false;
  if (recorder_) recorder_->command("foreground");
  if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
  pacer_.reset();  // the time away is not played back
}

// The sound is handled apart from the game's background state: after a lost focus toBackground()
// returns at once, but the sound must still fall silent.
void Session::hide() {
  toBackground();
  if (hidden_) return;
  hidden_ = true;
  if (audio_) audio_->pauseAll();
}

// After a mere loss of focus hidden_ is false, so the sound, which was not paused, is left alone.
void Session::show() {
  if (hidden_) {
    hidden_ = false;
    if (audio_) audio_->resumeAll();
  }
  toForeground();
}

// --- frames ---------------------------------------------------------------------------------

// The store's answers are written down as they reach the game; a replay closes the store and
// gives them from its own lines.
void Session::deliverStoreAnswers() {
  std::vector<int> answers = recording_.takeStoreAnswers();
  if (recorder_) {
    // Logged once in a session, however many ticks it holds for.
    if (host_.pendingAnswers() != answers.size() && !storeMismatchLogged_) {
      storeMismatchLogged_ = true;
      engine::logAt(engine::LogLevel::Warn,
                    "recording: the store holds %zu answers, %zu were seen; the replay may differ",
                    host_.pendingAnswers(), answers.size());
    }
    // Pack 0 stands for a cancelled purchase: the answers 3 and 0 become "host complete 3" and
    // "host cancel".
    for (int pack : answers)
      recorder_->command(pack ? "host complete " + std::to_string(pack) : "host cancel");
  }
  // Comes after the lines are written, so each recorded answer stands before its effect on the
  // game.
  host_.pump();
}

void Session::tick() {
  autoplay_.beforeTick();
  deliverStoreAnswers();
  engine::Director::getInstance()->tick();
  volumeSign_.tick();
  events_.collect();
  if (recorder_) recorder_->tickDone();
  afterRunTick();
  if (panel_.takeWatchRequest()) watchLastRun();
  // The steady clock, not the game's wall time: that one is set and advanced by this class and may
  // run faster than real time in scripts.
  board_.tick(
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
  // The host gets the new view before the panel asks boardView(), which reads it from the host;
  // the other way round the panel would lag a tick behind.
  if (board_.hasBoard()) host_.setBoardView(viewOf(board_.status()));
  if (panel_.isOpen()) panel_.setBoard(boardView());
  notices_.afterTick(device_);
}

// Works in whole seconds: with the game at 1000, a real time of 1001 is left alone, while 1002
// sets the clock and records "clock 1002".
void Session::followRealClock() {
  const std::time_t now = std::time(nullptr);
  const std::time_t game = engine::wallTime();
  if (now - game <= kMaxClockDrift && game - now <= kMaxClockDrift) return;
  engine::setWallTime(now);
  if (recorder_) recorder_->command("clock " + std::to_string(static_cast<long long>(now)));
}

// For a watch the frame comes back through the script runner to step() and tick(), so this
// session's clock handling is skipped here. Otherwise the clock is corrected before the tick,
// which puts its line ahead of that tick in the recording.
void Session::playTick() {
  if (watching_) return watching_->playFrame();
  if (gameClock_ && device_.playsInRealTime()) followRealClock();
  tick();
  if (gameClock_) engine::advanceWallTime(kTickSeconds);
}

// Several due ticks share one draw: with 3 due and a limit of 2, two run and the picture is drawn
// once. While hidden the pacer is not even asked; it is reset on the way back.
int Session::playDue(long limit) {
  if (hidden_) return 0;
  const int due = pacer_.ticksDue();
  int ran = 0;
  for (; ran < due && (limit < 0 || ran < limit); ++ran) playTick();
  if (due > 0) draw();
  return ran;
}

void Session::draw() {
  engine::Director::getInstance()->render();
}

// --- scripts --------------------------------------------------------------------------------

bool Session::step() {
  if (!watching_ && !device_.pollEvents(true)) return false;
  tick();
  engine::advanceWallTime(kTickSeconds);
  if (!watching_ && device_.showsFrames()) draw();
  return true;
}

// The device prepares before the draw and saves after it, so the picture is of a frame drawn for
// it. If preparing fails, nothing is drawn.
bool Session::screenshot(const std::string& path, std::string* why) {
  if (!device_.prepareScreenshot(path, why)) return false;
  draw();
  return device_.saveScreenshot(path, why);
}

// The same path as a hidden window: the sound stops too, and playDue() runs nothing until
// foreground().
void Session::background() {
  hide();
}

void Session::foreground() {
  show();
}

void Session::setAutoplay(bool on) {
  autoplay_.setEnabled(on);
}

// Closes or opens the store at the recording wrapper, which the game's calls go through.
void Session::setHostStore(bool open) {
  recording_.setStoreOpen(open);
}

}  // namespace tl::session
