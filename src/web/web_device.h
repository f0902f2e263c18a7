// The browser page's device: the canvas and Web Audio backends and the page's clock, under the
// play session every program shares. The page's script (page.js) turns the page's events into
// the session's calls through the program's exported functions.
#pragma once

#include <memory>
#include <string>

#include "session/device.h"

namespace tl::engine {
class WebRenderBackend;
class AudioBackend;
}  // namespace tl::engine

namespace tl::session {
class Session;
class Watch;
}  // namespace tl::session

namespace tl::web {

class WebDevice : public session::Device {
 public:
  WebDevice();
  ~WebDevice() override;
  WebDevice(const WebDevice&) = delete;
  WebDevice& operator=(const WebDevice&) = delete;

  /// Makes the canvas (and, with sound, the Web Audio) backend and hands them to the session
  /// (not owned; it outlives this device's use), with the player's comfort settings.
  void open(session::Session* session, bool sound);
  /// open() without a session yet: a watch attaches each session it makes.
  void start(bool sound);
  /// Drives this session from now on: the comfort settings and the backends go to it.
  void attach(session::Session* session);
  /// Display frames play this watch (not owned; nullptr: the session plays).
  void setWatch(session::Watch* watch) { watch_ = watch; }
  /// A display frame at the page's clock (milliseconds): the session runs the ticks due and draws.
  void frame(double milliseconds);
  /// While held no tick runs (a screen waiting for its images); released, it plays on without
  /// a burst of catch-up ticks.
  void hold(bool held);
  /// The page's clock in nanoseconds, for the session's pacer.
  int64_t nanos() const;

  // The page's events reach the session directly; nothing waits here.
  bool pollEvents(bool) override { return true; }
  bool showsFrames() const override { return false; }
  /// Only display frames play ticks here (scripts step their own).
  bool playsInRealTime() const override { return true; }
  bool prepareScreenshot(const std::string&, std::string*) override { return true; }
  bool saveScreenshot(const std::string& path, std::string* why) override;
  void setTitle(const std::string&) override {}
  /// On the page's message line.
  void showNotice(const std::string& notice) override;
  /// Hands the recording to the page, which loads itself again to watch it.
  bool watchRecording(const std::string& path, std::string* why) override;

 private:
  session::Session* session_ = nullptr;
  session::Watch* watch_ = nullptr;
  double now_ = 0;  // the page's clock, milliseconds
  bool held_ = false;
  std::unique_ptr<engine::WebRenderBackend> render_;
  std::unique_ptr<engine::AudioBackend> audio_;
};

}  // namespace tl::web
