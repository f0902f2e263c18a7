// The desktop device's window, its events and the real-time loop.
//
// Sections:
//   set-up          open and close the window or the off-screen canvas, audio
//   events          window events, the finger, keys
//   frames          screenshots, the title, the play loop
#include "desktop/desktop_device.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/backends/null/null_backend.h"
#include "engine/backends/sdl2/sdl_audio_backend.h"
#include "engine/backends/sdl2/sdl_render_backend.h"
#include "engine/core/application.h"
#include "engine/core/audio.h"
#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "session/session.h"
#include "session/watch.h"

namespace tl::desktop {

namespace {

constexpr float kDesignWidth = 1024;
constexpr float kDesignHeight = 640;
constexpr const char* kWindowTitle = "Tidelark";
// The bars beside the picture when the window has other proportions: the sea's own blue.
constexpr engine::Color4B kOpenWater{42, 131, 181, 255};

}  // namespace

DesktopDevice::DesktopDevice(const Options& options) : options_(options) {}

DesktopDevice::~DesktopDevice() {
  close();
}

bool DesktopDevice::open(session::Session* session, std::string* error) {
  if (!start(error)) return false;
  attach(session);
  return true;
}

bool DesktopDevice::start(std::string* error) {
  if (options_.headless) {
    // Nothing here may reach for a display or a sound card.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  if (SDL_Init(0) != 0) {
    *error = std::string("cannot start SDL: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;

  int width = int(kDesignWidth), height = int(kDesignHeight);
  if (options_.noRender) {
    render_ = std::make_unique<engine::NullRenderBackend>();
  } else if (options_.headless) {
    auto offscreen = engine::SdlRenderBackend::createOffscreen({kDesignWidth, kDesignHeight});
    if (!offscreen->isReady()) {
      *error = "cannot create the off-screen renderer";
      return false;
    }
    sdlRender_ = offscreen.get();
    render_ = std::move(offscreen);
  } else {
    if (!openWindow(error)) return false;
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
    SDL_GetWindowSize(window_, &width, &height);
    fitPicture();
  }

  width_ = width;
  height_ = height;
  if (!options_.headless && !options_.mute) {
    auto audio = std::make_unique<engine::SdlAudioBackend>();
    if (audio->hasDevice()) audio_ = std::move(audio);
  }
  return true;
}

void DesktopDevice::attach(session::Session* session) {
  session_ = session;
  auto* director = engine::Director::getInstance();
  if (!director->getView()) director->setView(std::make_unique<engine::View>(kWindowTitle));
  // The window as it is now: it may have been fitted or resized since it opened.
  int width = width_, height = height_;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
  director->getView()->setFrameSize(float(width), float(height));
  // Without a save folder (tests) nothing is read or written.
  session_->loadComfort({options_.musicVolume, options_.effectsVolume, options_.reducedFlash});
  session_->useBackends(render_.get(), audio_.get());
}

// The window asked for by --scale, kept inside the display's usable area (its frame included)
// with the design's proportions.
bool DesktopDevice::openWindow(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot open a window (") + SDL_GetError() +
             "); use --headless where there is no display";
    return false;
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_Rect bounds;
  displayKnown_ = SDL_GetDisplayUsableBounds(0, &bounds) == 0;
  display_ = displayKnown_ ? PixelRect{bounds.x, bounds.y, bounds.w, bounds.h}
                           : PixelRect{0, 0, 1 << 16, 1 << 16};
  displayBounds_ = SDL_GetDisplayBounds(0, &bounds) == 0
                       ? PixelRect{bounds.x, bounds.y, bounds.w, bounds.h}
                       : PixelRect{};
  PixelRect place = fitWindow(display_, {kDesignWidth, kDesignHeight}, options_.scale);
  if (!displayKnown_) place.x = place.y = SDL_WINDOWPOS_CENTERED;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  window_ = SDL_CreateWindow(kWindowTitle, place.x, place.y, place.w, place.h, flags);
  if (!window_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  engine::log("window: %dx%d at (%d, %d)", place.w, place.h, place.x, place.y);
  if (options_.fullscreen) {
    setFullscreen(true);
  } else {
    refitPending_ = displayKnown_;
    refitToFrame();
  }
  return true;
}

// A window manager adds its frame after the window is made and says how large it is later (the
// frame-extents property, which SDL reads as its events come): once it has, the window is fitted
// again so the whole of it, title bar included, lies on the display. However long that takes on
// a busy machine it is waited for; without a window manager no frame comes and the window stays
// as it opened.
void DesktopDevice::refitToFrame() {
  if (!refitPending_ || !window_) return;
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) {
    refitPending_ = false;
    return;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
      top + left + bottom + right <= 0)
    return;
  refitPending_ = false;
  const PixelRect usable{display_.x + left, display_.y + top, display_.w - left - right,
                         display_.h - top - bottom};
  const PixelRect place = fitWindow(usable, {kDesignWidth, kDesignHeight}, options_.scale);
  SDL_SetWindowSize(window_, place.w, place.h);
  SDL_SetWindowPosition(window_, place.x, place.y);
  engine::log("window: %dx%d at (%d, %d) inside a frame of %d, %d, %d, %d", place.w, place.h,
              place.x, place.y, left, right, top, bottom);
}

// Fullscreen covers the display itself as well as asking for it. Without a window manager the
// request alone leaves the window at its size while SDL draws for the display's, and SDL ignores
// a new size once the window is fullscreen: so the window is first made borderless and as large
// as the display, which a window manager then simply keeps.
void DesktopDevice::setFullscreen(bool on) {
  if (on) {
    refitPending_ = false;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    if (displayBounds_.w > 0 && displayBounds_.h > 0) {
      SDL_SetWindowPosition(window_, displayBounds_.x, displayBounds_.y);
      SDL_SetWindowSize(window_, displayBounds_.w, displayBounds_.h);
    }
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowBordered(window_, SDL_TRUE);
    const PixelRect place = fitWindow(display_, {kDesignWidth, kDesignHeight}, options_.scale);
    SDL_SetWindowSize(window_, place.w, place.h);
    if (displayKnown_) {
      SDL_SetWindowPosition(window_, place.x, place.y);
    } else {
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    refitPending_ = displayKnown_;
  }
  fitPicture();
}

// Where the design screen sits in the window: for input in window points, for drawing in the
// renderer's pixels (more of them on a high-density display).
void DesktopDevice::fitPicture() {
  if (!window_) return;
  const engine::Size design{kDesignWidth, kDesignHeight};
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  viewport_ = fitViewport(w, h, design, options_.stretch);
  if (!sdlRender_ || !renderer_ || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  const PixelRect area = fitViewport(w, h, design, options_.stretch);
  sdlRender_->setPresentArea(area.x, area.y, area.w, area.h, kOpenWater);
}

void DesktopDevice::close() {
  auto* director = engine::Director::getInstance();
  if (director->getRenderBackend() == render_.get()) director->setRenderBackend(nullptr);
  if (engine::AudioEngine::getInstance().backend() == audio_.get())
    engine::AudioEngine::getInstance().setBackend(nullptr);
  session_ = nullptr;
  audio_.reset();
  render_.reset();
  sdlRender_ = nullptr;
  if (renderer_) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (sdlStarted_) SDL_Quit();
  sdlStarted_ = false;
}

void DesktopDevice::toggleFullscreen() {
  if (!window_) return;
  setFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0);
}

// --- events ---------------------------------------------------------------------------------

engine::Vec2 DesktopDevice::windowToDesign(float x, float y) const {
  if (!window_) return engine::Director::getInstance()->getView()->frameToDesign({x, y});
  return viewportToDesign(viewport_, {kDesignWidth, kDesignHeight}, x, y);
}

// A touch comes as a fraction of the window's width and height.
engine::Vec2 DesktopDevice::touchToDesign(float fx, float fy) const {
  int w = int(kDesignWidth), h = int(kDesignHeight);
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return windowToDesign(fx * float(w), fy * float(h));
}

void DesktopDevice::handleWindowEvent(const SDL_Event& e, bool scripted) {
  auto* view = engine::Director::getInstance()->getView();
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (view) view->setFrameSize(float(e.window.data1), float(e.window.data2));
      fitPicture();
      if (auto* app = engine::Application::getInstance())
        app->applicationScreenSizeChanged(e.window.data1, e.window.data2);
      if (sdlRender_) sdlRender_->present();
      return;
    case SDL_WINDOWEVENT_EXPOSED:
      if (sdlRender_) sdlRender_->present();
      return;
    default:
      break;
  }
  if (scripted) return;  // a script owns the lifecycle; the window manager does not
  using session::Lifecycle;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      session_->lifecycle(Lifecycle::Hidden);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      session_->lifecycle(Lifecycle::Shown);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      session_->lifecycle(Lifecycle::FocusLost);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      session_->lifecycle(Lifecycle::FocusGained);
      break;
    default:
      break;
  }
}

void DesktopDevice::handleInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
      if (!e.key.repeat) handleKey(e, true);
      break;
    case SDL_KEYUP:
      handleKey(e, false);
      break;
    default:
      handlePointer(e);
      break;
  }
}

// The mouse's left button and the first finger on the screen.
void DesktopDevice::handlePointer(const SDL_Event& e) {
  using Source = input::Finger::Source;
  using Phase = input::Finger::Phase;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
        session_->pointer(Source::Mouse, Phase::Down, windowToDesign(e.button.x, e.button.y));
      break;
    case SDL_MOUSEMOTION:
      session_->pointer(Source::Mouse, Phase::Move, windowToDesign(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT)
        session_->pointer(Source::Mouse, Phase::Up, windowToDesign(e.button.x, e.button.y));
      break;
    case SDL_FINGERDOWN:
      if (!session_->fingerIsDown()) {
        touchFinger_ = e.tfinger.fingerId;
        session_->pointer(Source::Touch, Phase::Down, touchToDesign(e.tfinger.x, e.tfinger.y));
      }
      break;
    case SDL_FINGERMOTION:
      if (e.tfinger.fingerId == touchFinger_)
        session_->pointer(Source::Touch, Phase::Move, touchToDesign(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_FINGERUP:
      if (e.tfinger.fingerId == touchFinger_)
        session_->pointer(Source::Touch, Phase::Up, touchToDesign(e.tfinger.x, e.tfinger.y));
      break;
    default:
      break;
  }
}

// Space and up hold the finger; back, fullscreen and the volume keys act as they go down.
void DesktopDevice::handleKey(const SDL_Event& e, bool down) {
  using session::Volume;
  switch (e.key.keysym.sym) {
    case SDLK_SPACE:
    case SDLK_UP:
      session_->holdKey(down);
      break;
    case SDLK_ESCAPE:
    case SDLK_BACKSPACE:
    case SDLK_AC_BACK:
      session_->backKey(down);
      break;
    case SDLK_F11:
      if (down) toggleFullscreen();
      break;
    case SDLK_LEFT:
    case SDLK_RIGHT:
      if (down) session_->pageKey(e.key.keysym.sym == SDLK_RIGHT);
      break;
    case SDLK_LEFTBRACKET:
    case SDLK_RIGHTBRACKET:
      if (down) session_->volumeKey(Volume::Music, e.key.keysym.sym == SDLK_RIGHTBRACKET);
      break;
    case SDLK_MINUS:
    case SDLK_EQUALS:
      if (down) session_->volumeKey(Volume::Effects, e.key.keysym.sym == SDLK_EQUALS);
      break;
    default:
      break;
  }
}

bool DesktopDevice::pollEvents(bool scripted) {
  if (watcher_ > 0 && waitpid(watcher_, nullptr, WNOHANG) == watcher_) watcher_ = 0;
  if (!window_ || !session_) return !closed_;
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
  refitToFrame();
  return !closed_;
}

// --- frames ---------------------------------------------------------------------------------

namespace {

// Makes the picture's own folder when it alone is missing; a path two or more folders short is
// more likely a typo than a wish, so nothing is built then.
bool makeShotFolder(const std::string& path, std::string* why) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return true;
  const std::string dir = path.substr(0, slash);
  engine::FileIO& io = engine::fileIO();
  if (io.exists(dir)) return true;
  size_t up = dir.find_last_of('/');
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

bool DesktopDevice::prepareScreenshot(const std::string& path, std::string* why) {
  if (!sdlRender_) {
    *why = "no pixels to save with --no-render";
    return false;
  }
  return makeShotFolder(path, why);
}

bool DesktopDevice::saveScreenshot(const std::string& path, std::string* why) {
  if (!sdlRender_ || !sdlRender_->saveScreenshot(path)) {
    *why = "cannot write " + path;
    return false;
  }
  return true;
}

void DesktopDevice::setTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

bool DesktopDevice::play(long maxFrames) {
  auto* director = engine::Director::getInstance();
  long ticks = 0;
  session_->resetPacer();
  while (!closed_ && !director->isEnded() && (maxFrames < 0 || ticks < maxFrames)) {
    pollEvents(false);
    if (closed_) break;
    if (!window_) {  // off screen: as fast as the game runs
      session_->playTick();
      ++ticks;
      continue;
    }
    if (session_->hidden()) {
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    const int ran = session_->playDue(maxFrames < 0 ? -1 : maxFrames - ticks);
    ticks += ran;
    if (ran == 0) SDL_Delay(Uint32(session_->nanosUntilNextTick() / 1000000));
  }
  return closed_;
}

bool DesktopDevice::watch(session::Watch& watch) {
  if (!window_) {
    watch.playToEnd();
    return false;
  }
  setTitle("Tidelark: watching a run");
  session_->resetPacer();
  while (!closed_ && !watch.left()) {
    pollEvents(false);
    if (closed_ || watch.left()) break;
    // A restart makes a new session, which attaches itself here before it plays.
    watch.beforeFrames();
    if (session_->hidden()) {
      SDL_WaitEventTimeout(nullptr, 100);
      continue;
    }
    if (session_->playDue() == 0) SDL_Delay(Uint32(session_->nanosUntilNextTick() / 1000000));
  }
  return closed_;
}

// The same program, its art and the player's volumes, with the recording alone: it never takes
// the save's lock nor writes beside the save.
bool DesktopDevice::watchRecording(const std::string& path, std::string* why) {
  if (watcher_ > 0) {
    *why = "a run is already being watched";
    return false;
  }
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    *why = "cannot find this program";
    return false;
  }
  self[n] = '\0';
  std::vector<std::string> args = {self, "--watch", path, "--save-dir", options_.saveDir};
  if (!options_.assetDir.empty()) args.insert(args.end(), {"--assets", options_.assetDir});
  if (options_.mute) args.push_back("--mute");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) {
    *why = "cannot start a watch";
    return false;
  }
  watcher_ = int(pid);
  return true;
}

}  // namespace tl::desktop
