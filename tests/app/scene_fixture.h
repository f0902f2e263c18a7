// Scenes on the headless harness for the bridge tests: the stage select and run scenes made
// current the way the game does it, and the host's up-calls recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "host/host_bridge.h"
#include "host/host_methods.h"
#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"
#include "tests/harness/harness.h"

namespace tl::test {

/// Up-calls as "name" or "name arg".
class RecordingHost : public HostCallSink {
 public:
  std::vector<std::string> calls;

 protected:
  void onHostCall(HostMethod method, int arg) override {
    const HostMethodInfo& info = hostMethodInfo(method);
    calls.push_back(info.takesInt ? std::string(info.name) + " " + std::to_string(arg)
                                  : std::string(info.name));
  }
};

template <class T>
T* LayerOf(engine::Scene* scene) {
  if (!scene) return nullptr;
  for (engine::Node* child : scene->getChildren()) {
    if (auto* layer = dynamic_cast<T*>(child)) return layer;
  }
  return nullptr;
}

class SceneBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlayerRecordToStaticStart();
    LoadPlayerRecord();
    g_firstGift = true;  // no gift panel over the run scene
    g_iStageNumber = 1;
    engine::Director::getInstance()->setView(std::make_unique<engine::View>("Tidelark"));
    setHostServices(&host);
  }
  void TearDown() override {
    setHostServices(nullptr);
    engine::Director::getInstance()->reset();
    ResetPlayerRecordToStaticStart();
  }

  SceneStageSelect* RunStageSelect() {
    engine::Director::getInstance()->runWithScene(SceneStageSelect::createScene());
    harness.step(1);
    return LayerOf<SceneStageSelect>(harness.scene());
  }
  SceneGame* RunGame() {
    engine::Director::getInstance()->runWithScene(SceneGame::createScene());
    harness.step(1);
    return LayerOf<SceneGame>(harness.scene());
  }
  /// The value on disk now (the store reopened from its file), keeping memory as it was.
  int StoredCoins() {
    auto& store = tl::PlayerStore();
    auto kept = store.entries();
    store.reload();
    const int coins = store.getIntegerForKey("COIN", -1);
    store.clearMemory();
    for (const auto& [key, entry] : kept) {
      if (entry.kind == engine::KeyValueStore::Entry::Kind::Boolean) {
        store.setBoolForKey(key, entry.value != 0);
      } else {
        store.setIntegerForKey(key, entry.value);
      }
    }
    return coins;
  }

  testing::Harness harness{nullptr};
  RecordingHost host;
};

}  // namespace tl::test
