/*
 * Joins the browser's canvas, sound and display frames to a play session. start() makes the
 * backends and attach() lends them to a session, so start() has to come first. frame() stores the
 * page's time before it lets the session play, because nanos() answers from that stored value.
 * Notices and recordings go out to the page through small JavaScript functions.
 */
#include "web/web_device.h"

#include <emscripten/emscripten.h>

#include <cstdint>
#include <vector>

#include "engine/backends/web/web_audio_backend.h"
#include "engine/backends/web/web_render_backend.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "session/session.h"
#include "session/watch.h"

namespace tl::web {

namespace {
constexpr double kNanosPerMilli = 1e6;

// self is the global object on the page and in a worker alike; with no notice function there, the
// text is dropped.
EM_JS(void, tl_page_notice, (const char* text), {
  if (self.tidelark && self.tidelark.notice) self.tidelark.notice(UTF8ToString(text));
});

// The page keeps the text for the load that watches it; 0 when it cannot.
EM_JS(int, tl_page_watch, (const char* text), {
  var w = self.tidelarkWatch;
  return w && w.handOver(UTF8ToString(text), 'last') ? 1 : 0;
});

constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 640;
constexpr const char* kViewName = "Tidelark";
}  // namespace

WebDevice::WebDevice() = default;

WebDevice::~WebDevice() {
  auto* director = engine::Director::getInstance();
  // Taken out only if it is still this device's own: the director must not keep a pointer to what
  // render_ is about to free, and a backend set by someone else stays.
  if (director->getRenderBackend() == render_.get()) director->setRenderBackend(nullptr);
  if (engine::AudioEngine::getInstance().backend() == audio_.get())
    engine::AudioEngine::getInstance().setBackend(nullptr);
}

void WebDevice::open(session::Session* session, bool sound) {
  start(sound);
  attach(session);
}

void WebDevice::start(bool sound) {
  render_ = std::make_unique<engine::WebRenderBackend>();
  // Without sound audio_ stays null, and attach() passes that null on.
  if (sound) audio_ = std::make_unique<engine::WebAudioBackend>();
}

void WebDevice::attach(session::Session* session) {
  session_ = session;
  auto* director = engine::Director::getInstance();
  if (!director->getView()) director->setView(std::make_unique<engine::View>(kViewName));
  director->getView()->setFrameSize(kDesignWidth, kDesignHeight);
  // The player's comfort settings, kept beside the save as on the desktop.
  session_->loadComfort();
  session_->useBackends(render_.get(), audio_.get());
}

void WebDevice::frame(double milliseconds) {
  // Taken even while held, so nanos() is current when hold(false) resets the pacer.
  now_ = milliseconds;
  if (held_) return;
  // A restart makes a new session, which attaches itself here before it plays.
  if (watch_) watch_->beforeFrames();
  if (session_) session_->playDue();
}

void WebDevice::hold(bool held) {
  // Only the change from held to released resets the pacer; a repeated hold(false) leaves it
  // alone.
  if (held_ && !held && session_) session_->resetPacer();  // the wait is not played back
  held_ = held;
}

int64_t WebDevice::nanos() const {
  // The fraction of a nanosecond is cut off: 2.5 ms gives 2500000.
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

bool WebDevice::watchRecording(const std::string& path, std::string* why) {
  std::vector<uint8_t> bytes;
  if (!engine::fileIO().readFileUpTo(path, &bytes, session::Watch::kMaxBytes)) {
    *why = "cannot read " + path;
    return false;
  }
  const std::string text(bytes.begin(), bytes.end());
  if (!tl_page_watch(text.c_str())) {
    *why = "the page cannot hand the recording over";
    return false;
  }
  return true;
}

}  // namespace tl::web
