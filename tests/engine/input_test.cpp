// Touch and key dispatch: front-most first, claims, swallowing, menus and their buttons.
#include <map>
#include <string>

#include "engine/core/inspect.h"
#include "engine_fixture.h"

namespace tl::engine::test {
namespace {

// A full-screen layer that records the touches it sees.
class TouchLayer : public Layer {
 public:
  // The claim is what onTouchBegan returns; swallow decides whether a claimed touch is kept from
  // the listeners behind. A layer with claim false and swallow true still lets the touch pass.
  static TouchLayer* create(bool claim, bool swallow) {
    auto* l = makeNode(new TouchLayer());
    l->claim_ = claim;
    l->enableSingleTouch(swallow);
    return l;
  }
  bool onTouchBegan(Touch*) override {
    ++began;
    return claim_;
  }
  void onTouchEnded(Touch*) override { ++ended; }
  void onKeyReleased(KeyCode code) override { keys.push_back(int(code)); }
  int began = 0, ended = 0;
  std::vector<int> keys;

 private:
  bool claim_ = true;
};

class InputTest : public EngineTest {
 protected:
  // A tick follows each half, so the button is held for one tick and the effect of the release can
  // be checked on return.
  void touch(Vec2 down, Vec2 up) {
    director()->pushTouchBegan(0, down);
    tick();
    director()->pushTouchEnded(0, up);
    tick();
  }
  // A layer with a 100 x 50 button centred on (200, 200) in its own menu.
  MenuItemImage* addButton(Node* parent, int* presses) {
    // The callback writes through the presses pointer, so the caller's counter must live as long
    // as the item can be pressed.
    auto* item = MenuItemImage::create("image/button.png", "image/button_push.png",
                                       [presses](Node*) { ++*presses; });
    Menu* menu = Menu::create(item);
    menu->setPosition(200, 200);
    // z 1 puts the menu in front of its parent and of siblings at z 0.
    parent->addChild(menu, 1);
    return item;
  }
};

TEST_F(InputTest, MenuItemGetsTheTouchBeforeTheLayerUnderIt) {
  TouchLayer* layer = TouchLayer::create(true, true);
  stage()->addChild(layer);
  int presses = 0;
  addButton(layer, &presses);
  touch({200, 200}, {200, 200});
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(layer->began, 0) << "the menu swallowed the touch";
  touch({600, 400}, {600, 400});
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(layer->began, 1) << "a touch off the button reaches the layer";
  EXPECT_EQ(layer->ended, 1);
}

TEST_F(InputTest, ButtonActivatesOnlyWhenTheTouchEndsInsideIt) {
  struct Case {
    Vec2 down, up;
    int presses;
  };
  // The button covers x 150 to 250 and y 175 to 225. The slide to (240, 220) therefore ends
  // inside, (400, 200) is outside, and (150, 175) is the lower left corner, which counts as
  // inside.
  const Case cases[] = {
      {{200, 200}, {240, 220}, 1},  // slid but stayed inside
      {{200, 200}, {400, 200}, 0},  // left the button
      {{400, 200}, {200, 200}, 0},  // began elsewhere
      {{150, 175}, {150, 175}, 1},  // on the corner
  };
  for (const Case& c : cases) {
    int presses = 0;
    Layer* layer = Layer::create();
    stage()->addChild(layer);
    addButton(layer, &presses);
    touch(c.down, c.up);
    EXPECT_EQ(presses, c.presses) << "down (" << c.down.x << "," << c.down.y << ") up (" << c.up.x
                                  << "," << c.up.y << ")";
    // The old button must go before the next case, or it would lie under the same touches. Its
    // callback also points at this pass's presses, which ends with the loop body; the tick frees
    // the removed layer before that.
    layer->removeFromParent();
    tick();
  }
}

TEST_F(InputTest, PressedImageShowsWhileHeld) {
  int presses = 0;
  MenuItemImage* item = addButton(stage(), &presses);
  director()->pushTouchBegan(0, {200, 200});
  tick();
  EXPECT_EQ(item->currentImage(), "image/button_push.png");
  const DrawList& held = director()->buildDrawList();
  // The button is the only thing drawn on the stage. The check is fatal because the next line
  // reads item 0.
  ASSERT_EQ(held.items.size(), 1u);
  EXPECT_EQ(held.items[0].textureId,
            TextureCache::getInstance().addImage("image/button_push.png")->id);
  director()->pushTouchEnded(0, {200, 200});
  tick();
  EXPECT_EQ(item->currentImage(), "image/button.png");
}

TEST_F(InputTest, AButtonWithOnePictureForBothStatesDarkensWhileHeld) {
  auto* item = MenuItemImage::create("image/button.png", "image/button.png", [](Node*) {});
  Menu* menu = Menu::create(item);
  menu->setPosition(200, 200);
  stage()->addChild(menu);
  // The colour is copied out, since the draw list is built again for each state and the three
  // results are compared with each other.
  const Color4B idle = director()->buildDrawList().items.at(0).color;
  director()->pushTouchBegan(0, {200, 200});
  tick();
  const Color4B held = director()->buildDrawList().items.at(0).color;
  EXPECT_LT(held.r, idle.r);
  EXPECT_LT(held.g, idle.g);
  EXPECT_LT(held.b, idle.b);
  EXPECT_EQ(held.a, idle.a) << "darker, not see-through";
  director()->pushTouchEnded(0, {200, 200});
  tick();
  const Color4B released = director()->buildDrawList().items.at(0).color;
  EXPECT_EQ(released.r, idle.r);
  EXPECT_EQ(released.a, idle.a);
}

// The front layer claims without swallowing, so both layers hold a claim on the same touch and
// both must get its end.
TEST_F(InputTest, NonSwallowingClaimLetsTheListenerBehindSeeTheTouch) {
  TouchLayer* back = TouchLayer::create(true, true);
  TouchLayer* front = TouchLayer::create(true, false);
  stage()->addChild(back, 0);
  stage()->addChild(front, 1);
  touch({10, 10}, {10, 10});
  EXPECT_EQ(front->began, 1);
  EXPECT_EQ(back->began, 1);
  EXPECT_EQ(front->ended, 1);
  EXPECT_EQ(back->ended, 1);
}

// Touches, inspection and drawing agree on what is in front, negative-z children included: a
// child at z < 0 is behind its parent, yet in front of whatever its parent is in front of.
TEST_F(InputTest, TouchOrderIsInspectionOrderIsDrawingOrderReversed) {
  std::vector<std::string> touched;
  std::map<const Node*, std::string> names;
  // Makes a sprite that is known by name in all three orders: its listener records the name when
  // touched, and the names map serves the inspection and drawing passes. The listener copies the
  // name, because the parameter is gone by the time a touch arrives.
  auto make = [&](const std::string& name, Node* parent, int z) {
    Sprite* s = Sprite::create("image/a.png");
    names[s] = name;
    TouchListener l;
    l.swallowTouches = false;  // every listener sees the touch, in order
    l.onTouchBegan = [&touched, name](Touch*) {
      touched.push_back(name);
      return true;
    };
    s->addTouchListener(std::move(l));
    parent->addChild(s, z);
    return s;
  };
  Sprite* low = make("low", stage(), 0);
  Sprite* parent = make("parent", stage(), 1);
  make("behind parent", parent, -1);
  Sprite* deep = make("deep behind", parent, -2);
  make("under deep", deep, -1);
  make("over deep", deep, 3);
  make("over parent", parent, 2);
  make("over low", low, 1);

  // One touch is enough: the listeners do not test its position, and since none of them swallows
  // it, it runs through all eight.
  director()->pushTouchBegan(0, {1, 1});
  tick();
  std::vector<std::string> inspected;
  inspect::findFrontMost(stage(), [&](Node* n) {
    if (names.count(n)) inspected.push_back(names[n]);
    // Returning false rejects each node, so the search goes on through the whole tree and the
    // order of its visits is recorded.
    return false;
  });
  std::vector<std::string> drawn;
  std::vector<Node*> all;
  // The map is ordered by node address, which says nothing about the tree. That does no harm, as
  // the position in this vector is used only as an identity.
  for (const auto& entry : names) all.push_back(const_cast<Node*>(entry.first));
  // Each sprite gets its own colour, so the draw list says which one each item is.
  for (size_t i = 0; i < all.size(); ++i) all[i]->setColor({uint8_t(i + 1), 0, 0});
  for (const DrawItem& it : director()->buildDrawList().items) {
    // Red holds the index plus one, so subtracting one gives the sprite back. Inserting at the
    // front turns the back-to-front drawing order into front-to-back, like the other two lists.
    drawn.insert(drawn.begin(), names[all[size_t(it.color.r) - 1]]);
  }
  // Drawing goes low, over low, then the parent's subtree: under deep (-1), deep behind, over deep
  // (3), behind parent, parent, over parent. Deep behind comes before behind parent because its z
  // is -2 against -1. Read backwards, that is this list.
  const std::vector<std::string> expected = {"over parent", "parent",      "behind parent",
                                             "over deep",   "deep behind", "under deep",
                                             "over low",    "low"};
  EXPECT_EQ(touched, expected);
  EXPECT_EQ(inspected, expected);
  EXPECT_EQ(drawn, expected);
}

TEST_F(InputTest, ListenerThatDeclinesPassesTheTouchOn) {
  TouchLayer* back = TouchLayer::create(true, true);
  // This layer asks to swallow but does not claim; swallowing takes effect only together with a
  // claim.
  TouchLayer* front = TouchLayer::create(false, true);
  stage()->addChild(back, 0);
  stage()->addChild(front, 1);
  touch({10, 10}, {10, 10});
  EXPECT_EQ(front->began, 1);
  EXPECT_EQ(front->ended, 0) << "no claim, no end";
  EXPECT_EQ(back->ended, 1);
}

TEST_F(InputTest, HiddenOrDetachedListenersGetNothing) {
  TouchLayer* layer = TouchLayer::create(true, true);
  Node* holder = Node::create();
  holder->addChild(layer);
  stage()->addChild(holder);
  // Only the holder is hidden. The layer's own visible flag is left alone, so the dispatch has to
  // look at the ancestors.
  holder->setVisible(false);
  touch({10, 10}, {10, 10});
  EXPECT_EQ(layer->began, 0) << "an invisible ancestor hides the listener";
  int looseBegan = 0;
  TouchListener l;
  // Counts the call and claims the touch in one expression, since the incremented count is above
  // zero.
  l.onTouchBegan = [&looseBegan](Touch*) { return ++looseBegan > 0; };
  Node::create()->addTouchListener(l);  // never on the stage, freed after the first tick
  touch({10, 10}, {10, 10});
  EXPECT_EQ(looseBegan, 0) << "a node off the stage hears nothing";
}

TEST_F(InputTest, MenuRemovedByItsOwnButtonIsSafe) {
  Counted* holder = Counted::create();
  stage()->addChild(holder);
  Menu* menu = nullptr;
  // The menu does not exist yet, so this callback takes the variable by reference. It is replaced
  // by setCallback below before any touch arrives.
  auto* item = MenuItemImage::create("image/button.png", "image/button.png",
                                     [&menu](Node*) { menu->removeFromParent(); });
  menu = Menu::create(item);
  menu->setPosition(200, 200);
  holder->addChild(menu);
  // The layer's own callback also removes the holder the menu sits in.
  item->setCallback([holder](Node* sender) {
    // The sender's parent is the menu, so it is removed while its own item is still running this
    // callback, and then the holder goes too. Both have to stay alive until the dispatch is over.
    sender->getParent()->removeFromParent();
    holder->removeFromParent();
  });
  touch({200, 200}, {200, 200});
  EXPECT_EQ(stage()->getChildrenCount(), 0u);
  // The tick after the release has freed the holder, so nothing else may still own it.
  EXPECT_EQ(Counted::alive, 0);
  // A second tap at the same spot would reach any listener left behind by the removed menu.
  touch({200, 200}, {200, 200});
}

TEST_F(InputTest, DisabledItemOrMenuDoesNotClaim) {
  int presses = 0;
  TouchLayer* layer = TouchLayer::create(true, true);
  stage()->addChild(layer);
  MenuItemImage* item = addButton(layer, &presses);
  item->setEnabled(false);
  touch({200, 200}, {200, 200});
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(layer->began, 1);
  // The item is enabled again so that only the menu's own flag can stop the second touch.
  item->setEnabled(true);
  static_cast<Menu*>(item->getParent())->setEnabled(false);
  touch({200, 200}, {200, 200});
  EXPECT_EQ(presses, 0);
  // The count runs on from the first touch: one when the item was disabled, one more when the menu
  // was.
  EXPECT_EQ(layer->began, 2);
}

TEST_F(InputTest, KeysReachEveryKeyListenerOnTheStage) {
  TouchLayer* a = TouchLayer::create(true, true);
  TouchLayer* b = TouchLayer::create(true, true);
  a->setKeypadEnabled(true);
  b->setKeypadEnabled(true);
  int offKeys = 0;
  KeyListener off;
  // Takes offKeys by reference and the listener is copied or moved no further than this test, so a
  // call would show in the count.
  off.onKeyReleased = [&offKeys](KeyCode) { ++offKeys; };
  Node::create()->addKeyListener(off);  // never on the stage
  stage()->addChild(a);
  stage()->addChild(b);
  TouchLayer* disabled = TouchLayer::create(true, true);
  disabled->setKeypadEnabled(true);
  // Switched on first, so the test shows that switching off takes back a listener that was really
  // there.
  disabled->setKeypadEnabled(false);
  stage()->addChild(disabled);
  director()->pushKeyPressed(KeyCode::Back);
  director()->pushKeyReleased(KeyCode::Back);
  tick();
  // One entry each, although a press and a release were pushed: TouchLayer records releases only.
  // The 6 is KeyCode::Back as an int.
  EXPECT_EQ(a->keys, std::vector<int>{6});
  EXPECT_EQ(b->keys, std::vector<int>{6});
  EXPECT_EQ(offKeys, 0);
  EXPECT_TRUE(disabled->keys.empty());
}

TEST_F(InputTest, FrameToDesignScalesEachAxisAndFlipsY) {
  // The scales are 2048 / 1024 = 2 and 960 / 640 = 1.5. Frame y runs down from the top, so (1024,
  // 0) becomes x 1024 / 2 = 512 and y 640 - 0 = 640, while frame y 960 becomes 640 - 960 / 1.5 =
  // 0.
  View view("t");
  view.setDesignResolutionSize(1024, 640, ResolutionPolicy::ExactFit);
  view.setFrameSize(2048, 960);
  Vec2 p = view.frameToDesign({1024, 0});
  EXPECT_FLOAT_EQ(p.x, 512);
  EXPECT_FLOAT_EQ(p.y, 640);
  p = view.frameToDesign({0, 960});
  EXPECT_FLOAT_EQ(p.y, 0);
  EXPECT_FLOAT_EQ(view.getScale().x, 2);
  EXPECT_FLOAT_EQ(view.getScale().y, 1.5f);
}

}  // namespace
}  // namespace tl::engine::test
