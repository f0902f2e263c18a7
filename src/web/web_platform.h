// The browser page's platform: the canvas and Web Audio backends, the finger, the back key, the
// page's lifecycle and the real-time loop on requestAnimationFrame.
//
// Input: the first touch is the finger, the mouse is the finger, Space and Up hold a finger on
// an empty spot of the course, Escape and Backspace are the back key. A hidden page sends the
// game to the background (it saves and freezes) and silences it; shown again, it comes back
// with no burst of catch-up ticks. A press of the player's while autoplay plays stops autoplay.
//
// Comfort settings: the page's panel and the volume keys change them; each change is in force at
// once (the volumes reach Web Audio) and is kept beside the save in the settings file.
#pragma once

#include <memory>
#include <string>

#include "autoplay/autoplay.h"
#include "engine/core/comfort_settings.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/geometry.h"
#include "input/finger.h"
#include "script/script_runner.h"
#include "script/state_dump.h"

namespace tl {
class DesktopHost;
}

namespace tl::engine {
class WebRenderBackend;
class AudioBackend;
}  // namespace tl::engine

namespace tl::web {

class WebPlatform : public desktop::ScriptTarget {
 public:
  /// Where a finger comes from; only one finger plays at a time.
  using Source = input::Finger::Source;
  enum class Phase { Down, Move, Up, Cancel };

  /// Neither is owned.
  WebPlatform(DesktopHost* host, desktop::EventLog* events);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  /// Hands the canvas (and, with sound, the Web Audio) backend to the engine, with the
  /// player's comfort settings from the save folder.
  void open(bool sound, const std::string& saveFolder);
  /// A display frame at the page's clock (milliseconds): runs the ticks due and draws.
  void frame(double milliseconds);
  /// Finger input in design units (origin bottom left).
  void pointer(Source source, Phase phase, engine::Vec2 point);
  /// Space or Up held (down) or let go.
  void holdKey(bool down);
  /// The back key pressed or released.
  void backKey(bool down);
  /// The page was hidden or shown.
  void visibility(bool visible);
  /// Draws the current frame now.
  void draw();

  /// The comfort settings in force.
  const engine::ComfortSettings& comfort() const { return comfort_; }
  /// Puts new comfort settings in force and keeps them beside the save.
  void setComfort(const engine::ComfortSettings& settings);
  /// A volume key: the music's (or the effects') volume moved by delta, kept within 0..100.
  void stepVolume(bool music, int delta);

  bool step() override;
  bool screenshot(const std::string& path, std::string* why) override;
  void background() override;
  void foreground() override;
  void setAutoplay(bool on) override;
  void setHostStore(bool open) override;

 private:
  void runTick();

  DesktopHost* host_;
  desktop::EventLog* events_;
  engine::FramePacer pacer_;
  double now_ = 0;  // the page's clock, milliseconds
  std::unique_ptr<engine::WebRenderBackend> render_;
  std::unique_ptr<engine::AudioBackend> audio_;
  bool hidden_ = false;
  bool inBackground_ = false;
  Autoplay autoplay_;
  input::Finger finger_;  // after autoplay_, which it takes over from
  std::string saveFolder_;
  engine::ComfortSettings comfort_;
};

}  // namespace tl::web
