/*
 * Builds one image button in a menu of its own and places it by column in steps of the image's
 * width plus the gap: an image 100 wide gives offsets of -120, 0 and 120.
 */
#include "scenes/game/screen_buttons.h"

namespace tl {

namespace {
constexpr float kButtonGap = 20;
}

engine::Menu* AddScreenButton(SceneGame& scene, const char* image, int tag, int column,
                              engine::MenuItem::Callback cb) {
  engine::MenuItemImage* item = engine::MenuItemImage::create(image, image, std::move(cb));
  item->setAnchorPoint({0.5f, 1});
  const float w = item->getBoundingBox().size.width;
  engine::Menu* menu = engine::Menu::create(item);
  menu->setPosition(scene.winSize.width / 2 + column * (w + kButtonGap), scene.winSize.height / 2);
  scene.addChild(menu, kZHud, tag);
  return menu;
}

}  // namespace tl
