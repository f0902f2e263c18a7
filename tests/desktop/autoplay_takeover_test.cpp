// In a window, the player's own presses stop autoplay; merely moving the mouse does not.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/options.h"
#include "engine/core/director.h"
#include "tests/desktop/windowed_session.h"

namespace tl::desktop {
namespace {

// Device 0 makes this a press of a real mouse: SDL marks the mouse events it makes out of touches
// with SDL_TOUCH_MOUSEID instead.
SDL_Event mouseButton(Uint32 type, Uint8 button) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = 0;
  e.button.x = 300;
  e.button.y = 200;
  return e;
}

SDL_Event key(Uint32 type, SDL_Keycode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = code;
  return e;
}

SDL_Event finger(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = 1;
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.5f;
  return e;
}

SDL_Event motion() {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 310;
  e.motion.y = 210;
  return e;
}

class AutoplayTakeover : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads the driver name when its video starts, so this has to come before open(). Where
    // even the dummy driver gives no window, the tests are skipped, not failed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Director::getInstance()->reset();
    Options options;
    options.mute = true;
    platform_ = std::make_unique<WindowedSession>(options);
    std::string error;
    if (!platform_->open(&error)) GTEST_SKIP() << "no window with the dummy driver: " << error;
  }
  void TearDown() override {
    // The session goes first, while the director it ran on is still as it left it; the reset then
    // clears the singleton for the next test.
    platform_.reset();
    engine::Director::getInstance()->reset();
  }
  // Autoplay on, the events arrive, one tick is played.
  bool autoplayAfter(std::initializer_list<SDL_Event> events) {
    // Switched on anew in each call, so a case that stopped autoplay does not decide the next one
    // on the same session.
    platform_->session.setAutoplay(true);
    // SDL copies each event into its queue, so the loop's own copy may go. A press and its release
    // are both waiting when the single tick runs.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    platform_->device.play(1);
    return platform_->session.autoplaying();
  }
  std::unique_ptr<WindowedSession> platform_;
};

TEST_F(AutoplayTakeover, APressOfThePlayerTurnsAutoplayOff) {
  struct Case {
    const char* what;
    SDL_Event down, up;
  } cases[] = {
      {"left button", mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
       mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
      {"touch", finger(SDL_FINGERDOWN), finger(SDL_FINGERUP)},
      {"Space", key(SDL_KEYDOWN, SDLK_SPACE), key(SDL_KEYUP, SDLK_SPACE)},
      {"Up", key(SDL_KEYDOWN, SDLK_UP), key(SDL_KEYUP, SDLK_UP)},
      {"Escape", key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_ESCAPE)},
  };
  for (const Case& c : cases) EXPECT_FALSE(autoplayAfter({c.down, c.up})) << c.what;
}

TEST_F(AutoplayTakeover, MovingTheMouseOrOtherButtonsLeaveAutoplayOn) {
  EXPECT_TRUE(autoplayAfter({motion()}));
  EXPECT_TRUE(autoplayAfter({mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT),
                             mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT)}));
  // Not every key counts as taking over: A leaves autoplay running, where Space, Up and Escape
  // stop it.
  EXPECT_TRUE(autoplayAfter({key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYUP, SDLK_a)}));
}

}  // namespace
}  // namespace tl::desktop
