/*
 * Drives the engine frame by frame for a script, with a null renderer and no audio backend. open()
 * installs the view and renderer in the shared director, which step() then ticks. Each step also
 * moves the wall clock by one tick's length, so game time follows the frame count and not real
 * time.
 */
#include "replay/replay_platform.h"

#include <memory>

#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/clock.h"
#include "engine/core/director.h"
#include "engine/core/frame_pacer.h"
#include "host/desktop_host.h"
#include "script/recording_host.h"

namespace tl::replay {

namespace {
constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 640;
}  // namespace

ReplayPlatform::~ReplayPlatform() {
  auto* director = engine::Director::getInstance();
  // The director holds a pointer to this object's member, so it is cleared here, but only if no
  // other renderer has taken its place.
  if (director->getRenderBackend() == &render_) director->setRenderBackend(nullptr);
}

void ReplayPlatform::open() {
  auto* director = engine::Director::getInstance();
  if (!director->getView()) director->setView(std::make_unique<engine::View>("Tidelark"));
  director->getView()->setFrameSize(kDesignWidth, kDesignHeight);
  director->setRenderBackend(&render_);
  engine::AudioEngine::getInstance().setBackend(nullptr);
}

bool ReplayPlatform::step() {
  // Autoplay and the host act before the tick, so the frame sees their effect; events and the
  // callback come after it.
  autoplay_.beforeTick();
  if (host_) host_->pump();
  engine::Director::getInstance()->tick();
  engine::advanceWallTime(1.0 / engine::FramePacer::kTicksPerSecond);
  if (events_) events_->collect();
  ++frames_;
  if (afterFrame_) afterFrame_(frames_);
  return true;
}

bool ReplayPlatform::screenshot(const std::string&, std::string* why) {
  *why = "a replay has no pixels";
  return false;
}

void ReplayPlatform::background() {
  // The flag drops repeated calls, so the application sees background and foreground strictly in
  // turn.
  if (inBackground_) return;
  inBackground_ = true;
  if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

void ReplayPlatform::foreground() {
  if (!inBackground_) return;
  inBackground_ = false;
  if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
}

void ReplayPlatform::setHostStore(bool open) {
  if (desktop::RecordingHost* host = events_ ? events_->host() : nullptr) host->setStoreOpen(open);
}

}  // namespace tl::replay
