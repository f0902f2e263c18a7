#include "web/web_device.h"

#include <emscripten/emscripten.h>

#include <cstdint>

#include "engine/backends/web/web_audio_backend.h"
#include "engine/backends/web/web_render_backend.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "session/session.h"

namespace tl::web {

namespace {
constexpr double kNanosPerMilli = 1e6;

EM_JS(void, tl_page_notice, (const char* text), {
  if (window.tidelark && window.tidelark.notice) window.tidelark.notice(UTF8ToString(text));
});
}  // namespace

WebDevice::WebDevice() = default;

WebDevice::~WebDevice() {
  auto* director = engine::Director::getInstance();
  if (director->getRenderBackend() == render_.get()) director->setRenderBackend(nullptr);
  if (engine::AudioEngine::getInstance().backend() == audio_.get())
    engine::AudioEngine::getInstance().setBackend(nullptr);
}

void WebDevice::open(session::Session* session, bool sound) {
  session_ = session;
  render_ = std::make_unique<engine::WebRenderBackend>();
  // The player's comfort settings, kept beside the save as on the desktop.
  session_->loadComfort();
  if (sound) audio_ = std::make_unique<engine::WebAudioBackend>();
  session_->useBackends(render_.get(), audio_.get());
}

void WebDevice::frame(double milliseconds) {
  now_ = milliseconds;
  if (session_ && !held_) session_->playDue();
}

void WebDevice::hold(bool held) {
  if (held_ && !held && session_) session_->resetPacer();  // the wait is not played back
  held_ = held;
}

int64_t WebDevice::nanos() const {
  return int64_t(now_ * kNanosPerMilli);
}

bool WebDevice::saveScreenshot(const std::string& path, std::string* why) {
  if (!render_ || !render_->snapshot(path)) {
    *why = "the page cannot read its canvas";
    return false;
  }
  return true;
}

void WebDevice::showNotice(const std::string& notice) {
  tl_page_notice(notice.c_str());
}

}  // namespace tl::web
