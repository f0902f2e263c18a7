// Menus and image buttons: a touch that begins on an item and ends inside it activates it.
#include "engine/core/menu.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/core/draw_context.h"
#include "engine/core/event.h"
#include "engine/core/front_most.h"
#include "engine/core/texture_cache.h"

namespace tl::engine {

namespace {
constexpr float kPressedShade = 0.7f;
}  // namespace

void MenuItem::activate() {
  if (!enabled_) return;
  // A copy: the callback may replace itself or remove the whole menu.
  Callback cb = callback_;
  if (cb) cb(this);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage,
                                     const std::string& pressedImage, Callback cb) {
  MenuItemImage* item = makeNode(new MenuItemImage());
  if (item == nullptr) return nullptr;
  item->anchor_ = {0.5f, 0.5f};
  item->normalPath_ = normalImage;
  item->pressedPath_ = pressedImage.empty() ? normalImage : pressedImage;
  item->normal_ = TextureCache::getInstance().addImage(item->normalPath_);
  item->pressed_ = item->pressedPath_ == item->normalPath_
                       ? item->normal_
                       : TextureCache::getInstance().addImage(item->pressedPath_);
  item->callback_ = std::move(cb);
  if (item->normal_ != nullptr) item->setContentSize(item->normal_->size());
  return item;
}

void MenuItemImage::draw(DrawContext& ctx, const Affine& world) const {
  const Texture* tex = selected_ && pressed_ != nullptr ? pressed_ : normal_;
  if (tex == nullptr) return;
  Color3B tint = color_;
  // A button with one picture for both states still shows the press: it darkens while held.
  if (selected_ && pressed_ == normal_) {
    tint = {uint8_t(tint.r * kPressedShade), uint8_t(tint.g * kPressedShade),
            uint8_t(tint.b * kPressedShade)};
  }
  ctx.addImage(*tex, contentSize_, world, tintOf(tint, ctx.opacity));
}

Menu* Menu::create(MenuItem* item) {
  Menu* menu = makeNode(new Menu());
  if (menu != nullptr && item != nullptr) {
    item->setPosition(0, 0);
    menu->addChild(item);
  }
  return menu;
}

bool Menu::init() {
  anchor_ = {0, 0};
  contentSize_ = Director::getInstance()->getWinSize();
  TouchListener l;
  l.swallowTouches = true;
  l.onTouchBegan = [this](Touch* t) {
    if (!enabled_) return false;
    MenuItem* item = itemAt(t->getLocation());
    if (item == nullptr) return false;
    selectedItem_ = item;
    item->selected();
    return true;
  };
  l.onTouchMoved = [this](Touch* t) {
    if (!ownsItem(selectedItem_)) return;
    // The pressed look follows the finger on and off the item it began on.
    if (itemAt(t->getLocation()) == selectedItem_) {
      selectedItem_->selected();
    } else {
      selectedItem_->unselected();
    }
  };
  l.onTouchEnded = [this](Touch* t) {
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (!ownsItem(item)) return;
    item->unselected();
    if (enabled_ && itemAt(t->getLocation()) == item) item->activate();
  };
  l.onTouchCancelled = [this](Touch*) {
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;
    if (ownsItem(item)) item->unselected();
  };
  addTouchListener(std::move(l));
  return true;
}

bool Menu::ownsItem(const MenuItem* item) const {
  if (item == nullptr) return false;
  return std::find(children_.begin(), children_.end(), item) != children_.end();
}

// The item a touch at world meets first, by the one front-most walk; only the menu's own items
// answer (a label inside a button is part of its item).
MenuItem* Menu::itemAt(Vec2 world) const {
  Menu* self = const_cast<Menu*>(this);  // the walk only reads
  Node* hit = findFrontToBack(self, [self, world](Node* node) {
    if (node->getParent() != self) return false;
    auto* item = dynamic_cast<MenuItem*>(node);
    if (item == nullptr || !item->isEnabled()) return false;
    const Vec2 local = item->convertToNodeSpace(world);
    const Size s = item->getContentSize();
    return Rect(0, 0, s.width, s.height).containsPoint(local);
  });
  return static_cast<MenuItem*>(hit);
}

}  // namespace tl::engine
