// A run scene on the headless harness, with the host, the log, the sounds and the save in view.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "harness.h"
#include "scenes/game/scene_game.h"

namespace tl::test {

/// One host up-call as the game made it.
struct UpCall {
  std::string name;
  bool hasArg = false;
  int arg = 0;
  bool operator==(const UpCall& o) const {
    return name == o.name && hasArg == o.hasArg && (!hasArg || arg == o.arg);
  }
};
void PrintTo(const UpCall& c, std::ostream* os);

class ProgressionTest : public ::testing::Test {
 protected:
  /// A fresh harness (empty save folder, set clock) and player record: stage 1, gift taken,
  /// sound on, 30 hearts.
  void SetUp() override;
  void TearDown() override;

  /// Runs a scene holding a new SceneGame for g_iStageNumber and returns the layer.
  SceneGame* Launch();
  /// Runs the scene that make builds and returns its first layer of type T (nullptr if none).
  template <class T>
  T* LaunchScene(std::function<engine::Scene*()> make) {
    StartApp(std::move(make));
    return FindLayer<T>();
  }
  /// Engine ticks (input dispatch, actions, timers, the scene's update).
  void Tick(int frames = 1);
  /// Presses the menu's button (or the button itself) with a touch on its centre.
  void Tap(engine::Node* menuOrItem);
  /// The first button of a menu found by tag under parent (nullptr when absent).
  static engine::MenuItemImage* ButtonOf(engine::Node* parent, int menuTag);

  /// Log lines since the last call.
  std::vector<std::string> TakeLog();
  /// How often each line appeared in the log since the last TakeLog (consumes nothing).
  int LogCount(const std::string& line);
  /// Effect paths played since the last call, in order.
  std::vector<std::string> TakeEffects();
  std::vector<UpCall> TakeUpCalls();

  /// The value as it is on disk now (the store reopened from its file).
  int StoredInt(const char* key, int missing = -1);
  bool StoredBool(const char* key, bool missing = false);

  SceneGame* game = nullptr;
  std::unique_ptr<tl::testing::Harness> harness;

 private:
  void StartApp(std::function<engine::Scene*()> make);
  template <class T>
  T* FindLayer() const {
    engine::Scene* scene = harness->scene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren()) {
      if (auto* layer = dynamic_cast<T*>(child)) return layer;
    }
    return nullptr;
  }
  std::vector<std::string> pendingLog_;
};

}  // namespace tl::test
