// Autoplay picks the button in front the way a touch does: a copy of a button's image drawn
// behind it, at negative z under the button itself, is not the button.
#include <gtest/gtest.h>

#include "autoplay/autoplay.h"
#include "menus_test_support.h"

namespace tl::testing {
namespace {

using engine::Layer;
using engine::Menu;
using engine::MenuItemImage;
using engine::Node;
using engine::Scene;

constexpr const char* kClose = "image/close1.png";

TEST(AutoplayButtons, TapsTheButtonInFrontNotACopyBehindItAtNegativeZ) {
  int taps = 0;
  auto make = [&taps] {
    Layer* layer = Layer::create();
    MenuItemImage* button = MenuItemImage::create(kClose, kClose, [&taps](Node*) { ++taps; });
    Menu* menu = Menu::create(button);
    menu->setPosition(300, 300);
    layer->addChild(menu);
    // The shadow sits below and to the right, its centre off the button, drawn before it.
    MenuItemImage* shadow = MenuItemImage::create(kClose, kClose, nullptr);
    shadow->setPosition(button->getContentSize().width * 1.6f, -40);
    button->addChild(shadow, -1);
    return Scene::createWith(layer);
  };
  Harness h([make] { return new SceneApp(make, [] {}); });
  ASSERT_TRUE(h.launch());
  h.step();

  Autoplay autoplay;
  autoplay.setEnabled(true);
  for (int frame = 0; frame < 2; ++frame) {  // down, then up
    autoplay.beforeTick();
    h.step();
  }
  EXPECT_EQ(taps, 1) << "autoplay's tap missed the button drawn in front";

  autoplay.setEnabled(false);
  ASSERT_TRUE(h.tapImage(kClose));
  EXPECT_EQ(taps, 2) << "a touch on the front-most image hits the same button";
}

}  // namespace
}  // namespace tl::testing
