// The desktop platform's window, input, lifecycle and frame loop.
//
// Sections:
//   set-up          open and close the window or the off-screen canvas, audio, the host
//   lifecycle       background and foreground, hiding, autoplay and the player taking over
//   events          window events, the finger, keys
//   frames          store answers, ticks, the real clock, screenshots, the play loop
#include "desktop/desktop_platform.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>

#include "engine/backends/null/null_backend.h"
#include "engine/backends/sdl2/sdl_audio_backend.h"
#include "engine/backends/sdl2/sdl_render_backend.h"
#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/clock.h"
#include "engine/core/comfort_settings_file.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "host/desktop_host.h"
#include "record/player_record.h"
#include "script/recording_host.h"
#include "script/scene_query.h"
#include "script/session_recorder.h"

namespace tl::desktop {

namespace {

// Design units: positions handed to finger_ are in this space, and it is also the size of the
// off-screen canvas.
constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 640;
constexpr const char* kWindowTitle = "Tidelark";
// The bars beside the picture when the window has other proportions: the sea's own blue.
constexpr engine::Color4B kOpenWater{42, 131, 181, 255};
// Seconds the game's clock may trail or lead the real one in a window before it is set again.
constexpr std::time_t kMaxClockDrift = 1;

}  // namespace

// Nothing is started here; SDL, the window and the backends wait for open(). finger_ keeps the
// address of autoplay_, so autoplay_ must stay declared before it.
DesktopPlatform::DesktopPlatform(const Options& options, DesktopHost* host, EventLog* events)
    : options_(options), host_(host), events_(events), finger_(&autoplay_) {}

DesktopPlatform::~DesktopPlatform() {
  close();
}

// Builds from the bottom up: SDL, then the window and renderer, the view, the comfort settings and
// last the sound. A failure returns at once and leaves what was already made in the members, where
// close() or the destructor releases it.
bool DesktopPlatform::open(std::string* error) {
  auto* director = engine::Director::getInstance();
  if (options_.headless) {
    // Nothing here may reach for a display or a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // The last argument 0 keeps a driver already named in the environment. Both variables must be
    // set before SDL starts a subsystem, since that is when it picks its driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  // Starts no subsystem yet. Video is started in openWindow(), so a run without a window does not
  // ask for it.
  if (SDL_Init(0) != 0) {
    *error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;

  int width = int(kDesignWidth), height = int(kDesignHeight);
  // --no-render wins over --headless. sdlRender_ then stays null, which is how screenshot() knows
  // there are no pixels.
  if (options_.noRender) {
    render_ = std::make_unique<engine::NullRenderBackend>();
  } else if (options_.headless) {
    auto offscreen = engine::SdlRenderBackend::createOffscreen({kDesignWidth, kDesignHeight});
    if (!offscreen->isReady()) {
      *error = "cannot create the off-screen renderer";
      return false;
    }
    // The plain pointer is taken before the move, which leaves the local unique_ptr empty.
    sdlRender_ = offscreen.get();
    render_ = std::move(offscreen);
  } else {
    if (!openWindow(error)) return false;
    // Index -1 lets SDL choose a driver that can wait for the display's refresh. If there is none,
    // the software renderer still gives a picture.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      *error = std::string("cannot create a renderer: ") + SDL_GetError();
      return false;
    }
    auto backend = std::make_unique<engine::SdlRenderBackend>(
        renderer_, true, engine::Size{kDesignWidth, kDesignHeight});
    if (!backend->isReady()) {
      *error = "cannot create the drawing canvas";
      return false;
    }
    sdlRender_ = backend.get();
    render_ = std::move(backend);
    // The window may differ from the design size through --scale, the display's limits or
    // fullscreen, so the real size is read back for the view.
    SDL_GetWindowSize(window_, &width, &height);
    fitPicture();
  }

  // A view left by an earlier platform in this process is used again. One must exist before input
  // arrives, because windowToDesign() asks it for positions when there is no window.
  if (!director->getView()) director->setView(std::make_unique<engine::View>(kWindowTitle));
  director->getView()->setFrameSize(float(width), float(height));
  director->setRenderBackend(render_.get());

  // Has to come before the sound device is set up, which takes its first volumes from comfort_.
  loadComfortSettings();
  if (!options_.headless && !options_.mute) {
    auto audio = std::make_unique<engine::SdlAudioBackend>();
    // A backend without a device is dropped, so audio_ stays null and the game plays silently.
    // Later uses of audio_ check for that.
    if (audio->hasDevice()) audio_ = std::move(audio);
  }
  if (audio_) audio_->setVolumes(comfort_.musicVolume, comfort_.effectsVolume);
  engine::AudioEngine::getInstance().setBackend(audio_.get());
  pacer_.reset();
  return true;
}

// The window asked for by --scale, kept inside the display's usable area (its frame included)
// with the design's proportions.
bool DesktopPlatform::openWindow(std::string* error) {
  // Video is started here and not in open(), so that a missing display fails with advice to use
  // --headless.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot open a window (") + SDL_GetError() +
             "); use --headless where there is no display";
    return false;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  const engine::Size design{kDesignWidth, kDesignHeight};
  SDL_Rect bounds;
  const bool known = SDL_GetDisplayUsableBounds(0, &bounds) == 0;
  PixelRect usable{bounds.x, bounds.y, bounds.w, bounds.h};
  // When the usable area is unknown, a square of 65536 points stands in for it, large enough that
  // in practice --scale decides the size.
  PixelRect place = known ? fitWindow(usable, design, options_.scale)
                          : fitWindow({0, 0, 1 << 16, 1 << 16}, design, options_.scale);
  // The position worked out inside that made-up square means nothing on the real display, so SDL
  // centres the window instead.
  if (!known) place.x = place.y = SDL_WINDOWPOS_CENTERED;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(kWindowTitle, place.x, place.y, place.w, place.h, flags);
  if (!window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  int top = 0, left = 0, bottom = 0, right = 0;
  // The frame can be measured only once the window exists. If SDL cannot say, or all four sides
  // are zero, the first placement stands.
  if (known && SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
      top + left + bottom + right > 0) {
    // Takes the frame off the usable area and fits again. With 1920x1040 usable at (0, 0), a top
    // edge of 30 and the other edges of 5, the contents get 1910x1005 starting at (5, 30).
    usable = {usable.x + left, usable.y + top, usable.w - left - right, usable.h - top - bottom};
    place = fitWindow(usable, design, options_.scale);
    SDL_SetWindowSize(window_, place.w, place.h);
    SDL_SetWindowPosition(window_, place.x, place.y);
  }
  engine::log("window: %dx%d at (%d, %d)", place.w, place.h, place.x, place.y);
  return true;
}

// Where the design screen sits in the window: for input in window points, for drawing in the
// renderer's pixels (more of them on a high-density display).
void DesktopPlatform::fitPicture() {
  // Must run after each change of the window's size, or touches and clicks land beside what is
  // drawn. viewport_ is set first, so input is right even when there is no renderer to adjust.
  if (!window_) return;
  const engine::Size design{kDesignWidth, kDesignHeight};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  viewport_ = fitViewport(w, h, design, options_.stretch);
  // w and h are used again here, now for the renderer's output in pixels. A window of 1024x640
  // points on a display with twice the density has an output of 2048x1280; viewport_ keeps to
  // points and the present area to pixels.
  if (!sdlRender_ || !renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  const PixelRect area = fitViewport(w, h, design, options_.stretch);
  sdlRender_->setPresentArea(area.x, area.y, area.w, area.h, kOpenWater);
}

// Undoes open() in reverse and may be called twice or after a failed open(), since each pointer is
// checked or cleared. The engine must let go of the backends before they are destroyed.
void DesktopPlatform::close() {
  auto* director = engine::Director::getInstance();
  // Compared first, so that a backend which someone else has since given the director is left in
  // place.
  if (director->getRenderBackend() == render_.get()) director->setRenderBackend(nullptr);
  if (engine::AudioEngine::getInstance().backend() == audio_.get())
    engine::AudioEngine::getInstance().setBackend(nullptr);
  audio_.reset();
  // The backend draws through renderer_, so it goes first, then the renderer, then the window the
  // renderer belongs to.
  render_.reset();
  sdlRender_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

// --- lifecycle ------------------------------------------------------------------------------

void DesktopPlatform::appToBackground() {
  // Losing the focus and then being minimised both end up here; the flag lets the game and the
  // recording hear of it once.
  if (appInBackground_) return;
  appInBackground_ = true;
  // A finger that was down when the window went away would otherwise stay down for ever.
  finger_.lift();
  if (recorder_) recorder_->command("background");
  if (auto* app = engine::Application::getInstance()) app->applicationDidEnterBackground();
}

// Does nothing unless appToBackground() ran before, so the game sees the two calls in pairs.
void DesktopPlatform::appToForeground() {
  if (!appInBackground_) return;
  appInBackground_ = false;
  if (recorder_) recorder_->command("foreground");
  if (auto* app = engine::Application::getInstance()) app->applicationWillEnterForeground();
  pacer_.reset();  // the time away is not played back
}

// Hidden is a stronger state than background: losing the focus sets only appInBackground_, while
// this also pauses the sound and makes play() stop ticking. A window that lost its focus first
// still gets its sound paused here, as hidden_ has its own check.
void DesktopPlatform::hide() {
  appToBackground();
  if (hidden_) return;
  hidden_ = true;
  if (audio_) audio_->pauseAll();
}

// Sound resumes before the game is told it is back. When only the focus was lost, hidden_ is false
// and just the foreground step runs.
void DesktopPlatform::show() {
  if (hidden_) {
    hidden_ = false;
    if (audio_) audio_->resumeAll();
  }
  appToForeground();
}

// A script's background command takes the same path as minimising, so it pauses the sound too and
// reaches the recorder.
void DesktopPlatform::background() {
  hide();
}

void DesktopPlatform::foreground() {
  show();
}

void DesktopPlatform::setAutoplay(bool on) {
  autoplay_.setEnabled(on);
}

// Without an event log, or when the log has no host, the request is ignored.
void DesktopPlatform::setHostStore(bool open) {
  if (RecordingHost* host = events_ ? events_->host() : nullptr) host->setStoreOpen(open);
}

void DesktopPlatform::loadComfortSettings() {
  // Without a save folder (tests) nothing is read or written.
  comfort_ = options_.saveDir.empty() ? engine::ComfortSettings{}
                                      : engine::loadSettingsFile(options_.saveDir);
  // Options given at the start win over the saved values. The volumes replace what was read, but
  // reducedFlash can only switch the setting on; leaving it out keeps what was saved.
  if (options_.musicVolume) comfort_.musicVolume = *options_.musicVolume;
  if (options_.effectsVolume) comfort_.effectsVolume = *options_.effectsVolume;
  if (options_.reducedFlash) comfort_.reducedFlash = true;
  engine::setComfortSettings(comfort_);
}

// A volume key: the new value sounds at once and is kept for the next start.
void DesktopPlatform::changeVolume(int* volume, int delta) {
  // volume points at a field of comfort_, so the calls below pass on the new value with the whole
  // struct. If the step changes nothing, the function leaves before logging or writing the file.
  const int next = engine::stepVolume(*volume, delta);
  if (next == *volume) return;
  *volume = next;
  engine::setComfortSettings(comfort_);
  if (audio_) audio_->setVolumes(comfort_.musicVolume, comfort_.effectsVolume);
  engine::log("volumes: music %d, effects %d", comfort_.musicVolume, comfort_.effectsVolume);
  if (!options_.saveDir.empty()) engine::saveSettingsFile(options_.saveDir, comfort_);
}

void DesktopPlatform::toggleFullscreen() {
  if (!window_) return;
  // The desktop flag includes SDL's plain fullscreen bit, so the test is true for either kind of
  // fullscreen.
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// --- events ---------------------------------------------------------------------------------

engine::Vec2 DesktopPlatform::windowToDesign(float x, float y) const {
  if (!window_) return engine::Director::getInstance()->getView()->frameToDesign({x, y});
  // Relies on viewport_ being up to date, which fitPicture() sees to at the start and on each size
  // change.
  return viewportToDesign(viewport_, {kDesignWidth, kDesignHeight}, x, y);
}

// A touch comes as a fraction of the window's width and height.
engine::Vec2 DesktopPlatform::touchToDesign(float fx, float fy) const {
  // With no window the design size stands in. In a window of 800x600, a touch at (0.5, 0.25)
  // becomes the point (400, 150), which windowToDesign() then converts like a mouse position.
  int w = int(kDesignWidth), h = int(kDesignHeight);
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return windowToDesign(fx * float(w), fy * float(h));
}

// Works in two halves: size and redraw events are handled in scripted runs as well, since the
// picture must stay right, while the second switch changes the game's lifecycle and is for live
// play.
void DesktopPlatform::handleWindowEvent(const SDL_Event& e, bool scripted) {
  auto* view = engine::Director::getInstance()->getView();
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (view) view->setFrameSize(float(e.window.data1), float(e.window.data2));
      // The new area must be known before present() below, or the picture would be shown in its
      // old place.
      fitPicture();
      if (auto* app = engine::Application::getInstance())
        app->applicationScreenSizeChanged(e.window.data1, e.window.data2);
      if (sdlRender_) sdlRender_->present();
      return;
    case SDL_WINDOWEVENT_EXPOSED:
      // The window's contents were lost, so the picture is presented again without running a tick
      // or drawing the scene anew.
      if (sdlRender_) sdlRender_->present();
      return;
    default:
      break;
  }
  if (scripted) return;  // a script owns the lifecycle; the window manager does not
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      hide();
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      show();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      appToBackground();
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Focus can arrive while the window still counts as hidden. It is ignored then, and show()
      // brings the game back when the window is restored or shown.
      if (!hidden_) appToForeground();
      break;
    default:
      break;
  }
}

void DesktopPlatform::handleInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      handleKeyDown(e);
      break;
    case SDL_KEYUP:
      handleKeyUp(e);
      break;
    default:
      handlePointer(e);
      break;
  }
}

// The mouse's left button and the first finger on the screen.
void DesktopPlatform::handlePointer(const SDL_Event& e) {
  using Source = input::Finger::Source;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Skips mouse presses that SDL makes up from touches; those would press the finger a second
      // time.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        finger_.down(Source::Mouse, windowToDesign(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      finger_.move(Source::Mouse, windowToDesign(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        finger_.up(Source::Mouse, windowToDesign(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN:
      // A second touch, or a touch while the mouse is down, is ignored and its id is not kept. If
      // touch 7 is down and 8 arrives, touchFinger_ stays 7 and the later motion and release of 8
      // are dropped below.
      if (!finger_.isDown()) {
        touchFinger_ = e.tfinger.fingerId;
        finger_.down(Source::Touch, touchToDesign(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.fingerId == touchFinger_)
        finger_.move(Source::Touch, touchToDesign(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (e.tfinger.fingerId == touchFinger_)
        finger_.up(Source::Touch, touchToDesign(e.tfinger.x, e.tfinger.y));
      break;
    default:
      break;
  }
}

// Space and up hold the finger; back, fullscreen and the volume keys act at once.
void DesktopPlatform::handleKeyDown(const SDL_Event& e) {
  // A held key sends further key-down events. Without this check F11 would flip back and forth and
  // the volume would run on.
  if (e.key.repeat) return;
  switch (e.key.keysym.sym) {
    case SDLK_SPACE:
    case SDLK_UP:
      // Stays held until handleKeyUp() passes false for the same key, so the two switches must
      // list the same hold and back keys.
      finger_.holdKey(true);
      break;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      finger_.backKey(true);
      break;
    case SDLK_F11:
      toggleFullscreen();
      break;
    case SDLK_LEFTBRACKET:
      // Passes the address of the field, so that one function can serve both volumes.
      changeVolume(&comfort_.musicVolume, -engine::ComfortSettings::kVolumeStep);
      break;
    case SDLK_RIGHTBRACKET:
      changeVolume(&comfort_.musicVolume, engine::ComfortSettings::kVolumeStep);
      break;
    case SDLK_MINUS:
      changeVolume(&comfort_.effectsVolume, -engine::ComfortSettings::kVolumeStep);
      break;
    case SDLK_EQUALS:
      changeVolume(&comfort_.effectsVolume, engine::ComfortSettings::kVolumeStep);
      break;
    default:
      break;
  }
}

void DesktopPlatform::handleKeyUp(const SDL_Event& e) {
  switch (e.key.keysym.sym) {
    case SDLK_SPACE:
    case SDLK_UP:
      finger_.holdKey(false);
      break;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      finger_.backKey(false);
      break;
    default:
      break;
  }
}

// Empties SDL's queue. In scripted runs the player's keys and pointer are discarded, but closing
// the window still counts. closed_ is set nowhere else, so a run without a window ends by other
// means.
void DesktopPlatform::pumpEvents(bool scripted) {
  if (!window_) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      closed_ = true;
    } else if (e.type == SDL_WINDOWEVENT) {
      handleWindowEvent(e, scripted);
    } else if (!scripted) {
      handleInput(e);
    }
  }
}

// --- frames ---------------------------------------------------------------------------------

// The store's answers are written down as they reach the game; a replay closes the store and
// gives them from its own lines.
void DesktopPlatform::deliverStoreAnswers() {
  RecordingHost* recording = events_ ? events_->host() : nullptr;
  if (recording) {
    std::vector<int> answers = recording->takeStoreAnswers();
    // The count must be compared before pump() below hands the answers over. The warning is given
    // once, not on each tick.
    if (recorder_ && host_ && host_->pendingAnswers() != answers.size() && !storeMismatchLogged_) {
      storeMismatchLogged_ = true;
      engine::logAt(engine::LogLevel::Warn,
                    "recording: the store holds %zu answers, %zu were seen; the replay may differ",
                    host_->pendingAnswers(), answers.size());
    }
    if (recorder_) {
      // Zero stands for a cancelled purchase: pack 3 is written as "host complete 3", 0 as "host
      // cancel".
      for (int pack : answers)
        recorder_->command(pack ? "host complete " + std::to_string(pack) : "host cancel");
    }
  }
  // Comes last, so the lines are in the recording before the game reacts to the answers.
  if (host_) host_->pump();
}

// The one tick shared by scripts and live play. Autoplay's input and the store's answers go in
// before the game advances, and tickDone() follows it, so what was recorded above belongs to this
// tick. Changing the order would make a replay differ.
void DesktopPlatform::runTick() {
  autoplay_.beforeTick();
  deliverStoreAnswers();
  engine::Director::getInstance()->tick();
  if (recorder_) recorder_->tickDone();
  showWhenNotSaving();
}

// A player who never reads the log still sees in the title bar that progress is not kept.
void DesktopPlatform::showWhenNotSaving() {
  // The flag keeps the title from being set again on each tick after the first notice.
  if (!window_ || notSavingShown_) return;
  const std::string& reason = PlayerStore().savingBlockedBecause();
  if (reason.empty()) return;
  notSavingShown_ = true;
  SDL_SetWindowTitle(window_,
                     (std::string(kWindowTitle) + " (not saving: " + reason + ")").c_str());
}

void DesktopPlatform::followRealClock() {
  const std::time_t now = std::time(nullptr);
  const std::time_t game = engine::wallTime();
  // Both differences are tested because the game may be behind or ahead. If the real time is 1000,
  // a game clock of 999 is left alone, while 998 is set to 1000 and recorded as "clock 1000", so
  // that a replay makes the same jump.
  if (now - game <= kMaxClockDrift && game - now <= kMaxClockDrift) return;
  engine::setWallTime(now);
  if (recorder_) recorder_->command("clock " + std::to_string(static_cast<long long>(now)));
}

void DesktopPlatform::playTick() {
  // The clock is corrected before the tick, so the tick already sees the new time. Off screen the
  // ticks run faster than real time, and following the real clock would keep pulling the game
  // back.
  if (gameClock_ && window_) followRealClock();
  runTick();
  if (gameClock_) engine::advanceWallTime(1.0 / engine::FramePacer::kTicksPerSecond);
}

// One scripted frame; false tells the caller that the window was closed. Unlike playTick(), it
// moves the game's clock by a tick whatever gameClock_ says and does not look at the real time.
bool DesktopPlatform::step() {
  pumpEvents(true);
  if (closed_) return false;
  runTick();
  engine::advanceWallTime(1.0 / engine::FramePacer::kTicksPerSecond);
  if (events_) events_->collect();
  // Off screen nothing is drawn here, which saves time; screenshot() renders when a picture is
  // wanted.
  if (window_) engine::Director::getInstance()->render();
  return true;
}

namespace {

// Makes the picture's own folder when it alone is missing; a path two or more folders short is
// more likely a typo than a wish, so nothing is built then.
bool makeShotFolder(const std::string& path, std::string* why) {
  size_t slash = path.find_last_of('/');
  // A bare file name goes into the current folder and "/a.png" into the root, so there is no
  // folder to make.
  if (slash == std::string::npos || slash == 0) return true;
  const std::string dir = path.substr(0, slash);
  engine::FileIO& io = engine::fileIO();
  if (io.exists(dir)) return true;
  size_t up = dir.find_last_of('/');
  // For "shots/a.png" the parent is ".", for "/shots/a.png" it is "/", and for "out/shots/a.png"
  // it is "out".
  const std::string parent = up == std::string::npos ? "." : up == 0 ? "/" : dir.substr(0, up);
  if (!io.exists(parent)) {
    *why = "cannot write " + path + ": the folder " + parent + " does not exist";
    return false;
  }
  if (!io.makeDirectories(dir)) {
    *why = "cannot make the folder " + dir;
    return false;
  }
  return true;
}

}  // namespace

bool DesktopPlatform::screenshot(const std::string& path, std::string* why) {
  if (!sdlRender_) {
    *why = "no pixels to save with --no-render";
    return false;
  }
  if (!makeShotFolder(path, why)) return false;
  // Drawn afresh, because off-screen ticks leave the canvas as it was at the last render.
  engine::Director::getInstance()->render();
  if (!sdlRender_->saveScreenshot(path)) {
    *why = "cannot write " + path;
    return false;
  }
  return true;
}

bool DesktopPlatform::play(long maxFrames) {
  auto* director = engine::Director::getInstance();
  long ticks = 0;
  // Time spent between open() and here must not count as ticks that are due.
  pacer_.reset();
  while (!closed_ && !director->isEnded() && (maxFrames < 0 || ticks < maxFrames)) {
    pumpEvents(false);
    // Checked again because the events just handled may have closed the window; no further tick
    // runs then.
    if (closed_) break;
    if (!window_) {  // off screen: as fast as the game runs
      playTick();
      ++ticks;
      continue;
    }
    if (hidden_) {
      // Waits without taking the event, which stays queued for pumpEvents(). No ticks run or count
      // towards maxFrames while hidden, and the 100 ms limit keeps the loop turning over.
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    int due = pacer_.ticksDue();
    // After a slow frame several ticks may be due; they run together and are drawn once. The limit
    // is checked inside as well: with maxFrames 10, 8 ticks done and 3 due, only 2 run.
    for (int i = 0; i < due && (maxFrames < 0 || ticks < maxFrames); ++i, ++ticks) playTick();
    if (due > 0) {
      director->render();
    } else {
      // Rounded down to whole milliseconds, so a wait of 9.7 ms sleeps for 9 and the loop checks
      // again instead of asking for a sleep past the tick.
      SDL_Delay(Uint32(pacer_.nanosUntilNextTick() / 1000000));
    }
  }
  // False means the game ended or the tick limit was reached first.
  return closed_;
}

}  // namespace tl::desktop
