// Layer and scene: the containers scenes of the game derive from.
#pragma once

#include "engine/core/event.h"
#include "engine/core/node.h"

namespace tl::engine {

/// A full-screen container with overridable touch and key handlers.
class Layer : public Node {
 public:
  static Layer* create();
  bool init() override;
  /// Touch handlers, reached through a listener the layer registers itself with addTouchListener.
  virtual bool onTouchBegan(Touch* touch) {
    (void)touch;
    return false;
  }
  virtual void onTouchMoved(Touch* touch) { (void)touch; }
  virtual void onTouchEnded(Touch* touch) { (void)touch; }
  virtual void onTouchCancelled(Touch* touch) { (void)touch; }
  /// Key released; reaches the layer only while its key handling is enabled.
  virtual void onKeyReleased(KeyCode code) { (void)code; }
  /// Enables the key handling (a key listener that calls onKeyReleased).
  void setKeypadEnabled(bool enabled);
  bool isKeypadEnabled() const { return keypadEnabled_; }
  /// Registers a listener that calls the virtual touch handlers.
  void enableSingleTouch(bool swallow);
  const char* typeName() const override { return "Layer"; }

 protected:
  Layer() = default;
  bool keypadEnabled_ = false;
  bool keyListenerAdded_ = false;
};

class Scene : public Node {
 public:
  static Scene* create();
  /// A new scene holding the layer as its only child (an empty scene when layer is null).
  static Scene* createWith(Node* layer);
  bool init() override;
  const char* typeName() const override { return "Scene"; }

 protected:
  Scene() = default;
};

}  // namespace tl::engine
