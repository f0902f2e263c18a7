// Layer and Scene: full-screen containers positioned by their lower left corner.
#include "engine/core/layer.h"

#include "engine/core/director.h"

namespace tl::engine {

Layer* Layer::create() {
  return makeNode(new Layer());
}

bool Layer::init() {
  anchor_ = {0, 0};
  contentSize_ = Director::getInstance()->getWinSize();
  return true;
}

void Layer::setKeypadEnabled(bool enabled) {
  keypadEnabled_ = enabled;
  // Disabling only clears the flag, which the listener checks at each key release, so the listener
  // is added at most once: on, off, on still gives one onKeyReleased per key.
  if (!enabled || keyListenerAdded_) return;
  keyListenerAdded_ = true;
  KeyListener l;
  l.onKeyReleased = [this](KeyCode code) {
    if (keypadEnabled_) onKeyReleased(code);
  };
  addKeyListener(std::move(l));
}

// Call once per layer: unlike the keypad switch, nothing here remembers an earlier call, and each
// one registers another listener.
void Layer::enableSingleTouch(bool swallow) {
  TouchListener l;
  l.swallowTouches = swallow;
  // The handlers are virtual, so a subclass's overrides run; Layer's own onTouchBegan returns
  // false.
  l.onTouchBegan = [this](Touch* t) { return onTouchBegan(t); };
  l.onTouchMoved = [this](Touch* t) { onTouchMoved(t); };
  l.onTouchEnded = [this](Touch* t) { onTouchEnded(t); };
  l.onTouchCancelled = [this](Touch* t) { onTouchCancelled(t); };
  addTouchListener(std::move(l));
}

Scene* Scene::create() {
  return makeNode(new Scene());
}

Scene* Scene::createWith(Node* layer) {
  Scene* scene = create();
  // A null layer still yields a scene, an empty one; a failed create() yields null.
  if (scene != nullptr && layer != nullptr) scene->addChild(layer);
  return scene;
}

bool Scene::init() {
  anchor_ = {0, 0};
  contentSize_ = Director::getInstance()->getWinSize();
  return true;
}

}  // namespace tl::engine
