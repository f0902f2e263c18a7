// The desktop program's device: an SDL window (or an off-screen canvas, or nothing to draw on)
// and the sound device, under the play session every program shares.
//
// Input: the left mouse button and the touch screen are the one finger; Space and Up hold a
// finger on an empty spot of the course; Escape, Backspace and AC_BACK are the back key; F11
// toggles fullscreen; [ and ] lower and raise the music, - and = the effects. Closing the window
// saves and quits. Minimising the window hides the game, losing the focus sends it to the
// background (the session says what each does).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "desktop/options.h"
#include "desktop/window_fit.h"
#include "engine/core/geometry.h"
#include "session/device.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace tl::engine {
class RenderBackend;
class AudioBackend;
class SdlRenderBackend;
}  // namespace tl::engine

namespace tl::session {
class Session;
class Watch;
}  // namespace tl::session

namespace tl::desktop {

class DesktopDevice : public session::Device {
 public:
  explicit DesktopDevice(const Options& options);
  ~DesktopDevice() override;
  DesktopDevice(const DesktopDevice&) = delete;
  DesktopDevice& operator=(const DesktopDevice&) = delete;

  /// Starts SDL, opens the window (or the off-screen canvas) and the sound device, and hands
  /// them and the comfort options to the session (not owned; it stays alive while this device
  /// plays). False with *error when nothing can be shown.
  bool open(session::Session* session, std::string* error);
  /// open() without a session yet: one is attached later (a watch makes each of its own).
  bool start(std::string* error);
  /// Drives this session from now on: the view, the comfort options and the backends go to it.
  void attach(session::Session* session);
  /// Takes the backends away from the engine and closes SDL.
  void close();

  /// Plays in real time until the window closes, the game ends or maxFrames ticks have run
  /// (-1: no limit). Returns true when the player closed the window.
  bool play(long maxFrames);
  /// Shows a watched recording in real time until the player leaves it or closes the window;
  /// off screen, plays it to its end at once. Returns true when the player closed the window.
  bool watch(session::Watch& watch);
  /// The window (nullptr off screen), for tests that resize it.
  SDL_Window* window() const { return window_; }

  bool pollEvents(bool scripted) override;
  bool showsFrames() const override { return window_ != nullptr; }
  bool prepareScreenshot(const std::string& path, std::string* why) override;
  bool saveScreenshot(const std::string& path, std::string* why) override;
  void setTitle(const std::string& title) override;
  /// Runs this program again in a window of its own to watch the recording.
  bool watchRecording(const std::string& path, std::string* why) override;

 private:
  void handleWindowEvent(const SDL_Event& e, bool scripted);
  void handleInput(const SDL_Event& e);
  void handlePointer(const SDL_Event& e);
  void handleKey(const SDL_Event& e, bool down);
  engine::Vec2 windowToDesign(float x, float y) const;
  engine::Vec2 touchToDesign(float fx, float fy) const;
  bool openWindow(std::string* error);
  void refitToFrame();
  void setFullscreen(bool on);
  void fitPicture();
  void toggleFullscreen();

  Options options_;
  session::Session* session_ = nullptr;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  PixelRect viewport_;  // the design screen in the window, in window points
  std::unique_ptr<engine::RenderBackend> render_;
  engine::SdlRenderBackend* sdlRender_ = nullptr;  // render_ when it draws pixels
  std::unique_ptr<engine::AudioBackend> audio_;
  bool sdlStarted_ = false;
  bool closed_ = false;
  PixelRect display_;           // the display's usable area, before any frame
  PixelRect displayBounds_;     // the whole display; empty when SDL cannot say
  bool displayKnown_ = false;   // SDL could say what part of the display is usable
  bool refitPending_ = false;   // the window manager has yet to say how large its frame is
  int64_t touchFinger_ = 0;     // SDL_FingerID of the touch that holds the finger
  int width_ = 0, height_ = 0;  // the window's size when started
  int watcher_ = 0;             // the process showing a watched recording, while it runs
};

}  // namespace tl::desktop
