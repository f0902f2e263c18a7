// The desktop platform: SDL window (or an off-screen canvas), input, lifecycle, frame pacing.
//
// Input: the left mouse button and the touch screen are the one finger; Space and Up hold a
// finger on an empty spot of the course; Escape, Backspace and AC_BACK are the back key; F11
// toggles fullscreen; [ and ] lower and raise the music, - and = the effects (saved beside the
// save in the settings file); closing the window saves and quits. Minimising or losing focus sends
// the app to the background; while the window is hidden all sound is paused as well.
//
// Autoplay queues its input before every tick, as a finger would. When the player presses a
// button, touches the screen or presses a game key while it plays, autoplay stops and the
// player's input goes on as usual: the two never fight over the finger.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "autoplay/autoplay.h"
#include "desktop/options.h"
#include "desktop/window_fit.h"
#include "engine/core/comfort_settings.h"
#include "engine/core/frame_pacer.h"
#include "engine/core/geometry.h"
#include "input/finger.h"
#include "script/script_runner.h"
#include "script/state_dump.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace tl {
class DesktopHost;
}

namespace tl::engine {
class RenderBackend;
class AudioBackend;
class SdlRenderBackend;
}  // namespace tl::engine

namespace tl::desktop {

class DesktopPlatform : public ScriptTarget {
 public:
  DesktopPlatform(const Options& options, DesktopHost* host, EventLog* events);
  ~DesktopPlatform() override;
  DesktopPlatform(const DesktopPlatform&) = delete;
  DesktopPlatform& operator=(const DesktopPlatform&) = delete;

  /// Starts SDL, opens the window (or the off-screen canvas) and the sound device, and hands
  /// the view and the backends to the engine. False with *error when nothing can be shown.
  bool open(std::string* error);
  /// Takes the backends away from the engine and closes SDL.
  void close();

  /// Plays in real time until the window closes, the game ends or maxFrames ticks have run
  /// (-1: no limit). Returns true when the player closed the window.
  bool play(long maxFrames);
  bool windowed() const { return window_ != nullptr; }
  /// The window (nullptr off screen), for tests that resize it.
  SDL_Window* window() const { return window_; }

  // Scripted frames run as fast as they can; the window only shows them.
  bool step() override;
  bool screenshot(const std::string& path, std::string* why) override;
  void background() override;
  void foreground() override;
  void setAutoplay(bool on) override;
  void setHostStore(bool open) override;
  bool autoplaying() const { return autoplay_.isEnabled(); }

  /// Tells the recorder of every tick and of what the window, the store and the clock did (not
  /// owned; nullptr for none).
  void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }
  /// Played sessions then run on the game's own clock, 1/60 s a tick as in a script, instead of
  /// the system's; in a window it is set to the real time again (and the setting recorded)
  /// whenever the two drift more than a second apart, as after the window was hidden.
  void setGameClock(bool on) { gameClock_ = on; }

 private:
  void pumpEvents(bool scripted);
  void handleWindowEvent(const SDL_Event& e, bool scripted);
  void handleInput(const SDL_Event& e);
  void handlePointer(const SDL_Event& e);
  void handleKeyDown(const SDL_Event& e);
  void handleKeyUp(const SDL_Event& e);
  engine::Vec2 windowToDesign(float x, float y) const;
  engine::Vec2 touchToDesign(float fx, float fy) const;
  bool openWindow(std::string* error);
  void fitPicture();
  void appToBackground();
  void appToForeground();
  void hide();
  void show();
  void toggleFullscreen();
  void runTick();
  void showWhenNotSaving();
  void playTick();
  void followRealClock();
  void deliverStoreAnswers();
  void loadComfortSettings();
  void changeVolume(int* volume, int delta);

  Options options_;
  DesktopHost* host_;
  EventLog* events_;
  engine::FramePacer pacer_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  PixelRect viewport_;  // the design screen in the window, in window points
  std::unique_ptr<engine::RenderBackend> render_;
  engine::SdlRenderBackend* sdlRender_ = nullptr;  // render_ when it draws pixels
  std::unique_ptr<engine::AudioBackend> audio_;
  bool sdlStarted_ = false;
  bool closed_ = false;
  bool appInBackground_ = false;
  bool hidden_ = false;
  int64_t touchFinger_ = 0;  // SDL_FingerID of the touch that holds the finger
  Autoplay autoplay_;
  input::Finger finger_;  // after autoplay_, which it takes over from
  SessionRecorder* recorder_ = nullptr;
  bool gameClock_ = false;
  bool storeMismatchLogged_ = false;
  bool notSavingShown_ = false;      // the title bar says so once saving is off
  engine::ComfortSettings comfort_;  // as saved, with this session's options over it
};

}  // namespace tl::desktop
