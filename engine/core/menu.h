// Image buttons inside menus. A menu claims a touch that begins on one of its visible, enabled
// items and activates that item when the touch ends inside it.
#pragma once

#include <functional>
#include <string>

#include "engine/core/node.h"

namespace tl::engine {

struct Texture;

class MenuItem : public Node {
 public:
  using Callback = std::function<void(Node* sender)>;
  void setCallback(Callback cb) { callback_ = std::move(cb); }
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  bool isSelected() const { return selected_; }
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  /// Runs the callback (the item may be removed by it; it stays alive until the frame ends).
  virtual void activate();
  const char* typeName() const override { return "MenuItem"; }

 protected:
  MenuItem() = default;
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};

class MenuItemImage : public MenuItem {
 public:
  /// Normal and pressed images (the same path for both is common); anchor defaults to (0.5, 0.5).
  static MenuItemImage* create(const std::string& normalImage, const std::string& pressedImage,
                               Callback cb);
  const std::string& getNormalImage() const { return normalPath_; }
  const std::string& getPressedImage() const { return pressedPath_; }
  /// The image drawn now (pressed while selected).
  const std::string& currentImage() const { return selected_ ? pressedPath_ : normalPath_; }
  void draw(DrawContext& ctx, const Affine& world) const override;
  const char* typeName() const override { return "MenuItemImage"; }

 protected:
  MenuItemImage() = default;
  std::string normalPath_, pressedPath_;
  const Texture* normal_ = nullptr;
  const Texture* pressed_ = nullptr;
};

class Menu : public Node {
 public:
  /// A menu at (0, 0) holding the item at (0, 0), so the item's anchor point sits on the
  /// menu's position. Pass nullptr for an empty menu.
  static Menu* create(MenuItem* item);
  void setEnabled(bool e) { enabled_ = e; }
  bool isEnabled() const { return enabled_; }
  const char* typeName() const override { return "Menu"; }
  bool init() override;

 protected:
  Menu() = default;
  MenuItem* itemAt(Vec2 world) const;
  /// The item is still one of this menu's children (it may have been removed since).
  bool ownsItem(const MenuItem* item) const;
  MenuItem* selectedItem_ = nullptr;
  bool enabled_ = true;
};

}  // namespace tl::engine
