// In a window of other proportions than the game's, a click on the bars of open water beside
// the picture reaches nothing; with --stretch the picture fills the window and the same spot is
// part of it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "desktop/options.h"
#include "engine/core/engine.h"
#include "tests/desktop/windowed_session.h"

namespace tl::desktop {
namespace {

SDL_Event click(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.which = 0;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A scene with one button at the design screen's left edge, half way up.
int* buildButtonScene() {
  static int presses;
  presses = 0;
  auto* item = engine::MenuItemImage::create("image/menu_play.png", "image/menu_play.png",
                                             [](engine::Node*) { ++presses; });
  item->setAnchorPoint({0, 0.5f});
  engine::Menu* menu = engine::Menu::create(item);
  menu->setPosition(0, 320);
  engine::Scene* scene = engine::Scene::create();
  scene->addChild(menu);
  engine::Director::getInstance()->runWithScene(scene);
  return &presses;
}

TEST(WindowBars, AClickOnABarReachesNoButton) {
  struct Case {
    const char* name;
    bool stretch;
    int x;  // window x of the click, in a window 2048 x 640 (bars 512 wide without stretch)
    int presses;
  };
  const Case cases[] = {
      {"on the left bar", false, 40, 0},
      {"on the button, inside the picture", false, 512 + 40, 1},
      {"stretched, the same spot is the button", true, 40, 1},
  };
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  engine::setAssetRoot(TIDELARK_ASSET_DIR);
  for (const Case& c : cases) {
    engine::Director::getInstance()->reset();
    Options options;
    options.mute = true;
    options.stretch = c.stretch;
    auto platform = std::make_unique<WindowedSession>(options);
    std::string error;
    if (!platform->open(&error)) GTEST_SKIP() << "no window with the dummy driver: " << error;
    SDL_SetWindowSize(platform->device.window(), 2048, 640);
    int* presses = buildButtonScene();
    platform->device.play(1);
    SDL_Event down = click(SDL_MOUSEBUTTONDOWN, c.x, 320), up = click(SDL_MOUSEBUTTONUP, c.x, 320);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    platform->device.play(2);
    EXPECT_EQ(*presses, c.presses) << c.name;
    platform.reset();
  }
  engine::Director::getInstance()->reset();
}

}  // namespace
}  // namespace tl::desktop
