/*
 * Runs the game from the page's events, turning display frames into ticks and passing on input,
 * visibility and settings. open() makes the backends and loads the settings, and the destructor
 * takes the backends out again. frame() runs the ticks the pacer finds due and then draws, while
 * step() runs one tick without the pacer and moves the wall clock itself. Two flags steer the
 * lifecycle: hidden_ stops frames and pauses sound, and inBackground_ keeps the application's
 * background and foreground calls paired.
 */
#include "web/web_platform.h"

#include <cstdint>

#include "engine/backends/web/web_audio_backend.h"
#include "engine/backends/web/web_render_backend.h"
#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/clock.h"
#include "engine/core/comfort_settings.h"
#include "engine/core/comfort_settings_file.h"
#include "engine/core/director.h"
#include "engine/core/log.h"
#include "host/desktop_host.h"
#include "script/recording_host.h"

namespace tl::web {

namespace {
constexpr double kNanosPerMilli = 1e6;
}  // namespace

// The pacer's clock reads now_ through this, and finger_ is given the address of autoplay_, so
// both depend on this object staying where it was built.
WebPlatform::WebPlatform(DesktopHost* host, desktop::EventLog* events)
    : host_(host),
      events_(events),
      pacer_([this] { return int64_t(now_ * kNanosPerMilli); }),
      finger_(&autoplay_) {}

WebPlatform::~WebPlatform() {
  auto* director = engine::Director::getInstance();
  // Each backend is removed only if it is the one made here; otherwise the engine would be left
  // pointing at memory freed with render_ and audio_.
  if (director->getRenderBackend() == render_.get()) director->setRenderBackend(nullptr);
  if (engine::AudioEngine::getInstance().backend() == audio_.get())
    engine::AudioEngine::getInstance().setBackend(nullptr);
}

void WebPlatform::open(bool sound, const std::string& saveFolder) {
  render_ = std::make_unique<engine::WebRenderBackend>();
  engine::Director::getInstance()->setRenderBackend(render_.get());
  // The player's comfort settings, kept beside the save as on the desktop.
  saveFolder_ = saveFolder;
  comfort_ = engine::loadSettingsFile(saveFolder);
  engine::setComfortSettings(comfort_);
  if (sound) {
    audio_ = std::make_unique<engine::WebAudioBackend>();
    // Set before the audio engine gets the backend, so nothing it plays starts at another volume.
    audio_->setVolumes(comfort_.musicVolume, comfort_.effectsVolume);
  }
  // Without sound this passes null, which also replaces a backend set earlier.
  engine::AudioEngine::getInstance().setBackend(audio_.get());
}

// --- comfort settings -----------------------------------------------------------------------

void WebPlatform::setComfort(const engine::ComfortSettings& settings) {
  // A volume step that changes nothing ends here, without a log line or a file write.
  if (settings == comfort_) return;
  // Compared before comfort_ is overwritten, since afterwards the two would match.
  const bool flashChanged = settings.reducedFlash != comfort_.reducedFlash;
  comfort_ = settings;
  engine::setComfortSettings(comfort_);
  if (audio_) audio_->setVolumes(comfort_.musicVolume, comfort_.effectsVolume);
  engine::log("volumes: music %d, effects %d", comfort_.musicVolume, comfort_.effectsVolume);
  if (flashChanged) engine::log("reduced flash %s", comfort_.reducedFlash ? "on" : "off");
  engine::saveSettingsFile(saveFolder_, comfort_);
}

void WebPlatform::stepVolume(bool music, int delta) {
  // Changed in a copy: setComfort() compares with comfort_, so a value altered there directly
  // would look unchanged and be neither applied nor saved.
  engine::ComfortSettings next = comfort_;
  int* volume = music ? &next.musicVolume : &next.effectsVolume;
  *volume = engine::stepVolume(*volume, delta);
  setComfort(next);
}

// --- lifecycle ------------------------------------------------------------------------------

void WebPlatform::background() {
  // A second background() in a row finds the flag set, so the application is told once for each
  // absence.
  if (!inBackground_) {
    inBackground_ = true;
    // A finger down when the page went away would otherwise stay down for ever.
    finger_.lift();
    if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
  }
  if (!hidden_ && audio_) audio_->pauseAll();
  hidden_ = true;
}

void WebPlatform::foreground() {
  if (hidden_ && audio_) audio_->resumeAll();
  hidden_ = false;
  if (!inBackground_) return;
  inBackground_ = false;
  if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
  pacer_.reset();  // the time away is not played back
}

void WebPlatform::visibility(bool visible) {
  if (visible)
    foreground();
  else
    background();
}

void WebPlatform::setAutoplay(bool on) {
  autoplay_.setEnabled(on);
}

void WebPlatform::setHostStore(bool open) {
  // Does nothing without an event log, or while the log has no host.
  if (desktop::RecordingHost* host = events_ ? events_->host() : nullptr) host->setStoreOpen(open);
}

// --- input ----------------------------------------------------------------------------------

void WebPlatform::pointer(Source source, Phase phase, engine::Vec2 point) {
  switch (phase) {
    case Phase::Down:
      finger_.down(source, point);
      break;
    case Phase::Move:
      finger_.move(source, point);
      break;
    // A cancelled touch must lift the finger too; the flag tells it from a real release.
    case Phase::Up:
    case Phase::Cancel:
      finger_.up(source, point, phase == Phase::Cancel);
      break;
  }
}

void WebPlatform::holdKey(bool down) {
  finger_.holdKey(down);
}

void WebPlatform::backKey(bool down) {
  finger_.backKey(down);
}

// --- frames ---------------------------------------------------------------------------------

void WebPlatform::runTick() {
  // Autoplay, the store's answers and the host come before the tick so that it can act on them;
  // collect() follows to pick up what the tick produced.
  autoplay_.beforeTick();
  // The page has no session recorder: the store's answers only need to reach the game.
  if (desktop::RecordingHost* recording = events_ ? events_->host() : nullptr)
    recording->takeStoreAnswers();
  if (host_) host_->pump();
  engine::Director::getInstance()->tick();
  if (events_) events_->collect();
}

void WebPlatform::frame(double milliseconds) {
  // Stored before the hidden_ check, so the pacer's clock is current when foreground() resets it.
  now_ = milliseconds;
  if (hidden_) return;
  const int due = pacer_.ticksDue();
  // Late ticks share one picture: with 3 due, runTick() runs three times and draw() once; with 0
  // due nothing is drawn.
  for (int i = 0; i < due; ++i) runTick();
  if (due > 0) draw();
}

void WebPlatform::draw() {
  engine::Director::getInstance()->render();
}

bool WebPlatform::step() {
  runTick();
  engine::advanceWallTime(1.0 / engine::FramePacer::kTicksPerSecond);
  return true;
}

bool WebPlatform::screenshot(const std::string& path, std::string* why) {
  // step() does not draw, so the canvas may be behind the game until this call.
  draw();
  if (!render_ || !render_->snapshot(path)) {
    *why = "the page cannot read its canvas";
    return false;
  }
  return true;
}

}  // namespace tl::web
