// Shared pieces of the menu tests: an app that launches one scene on a fresh record, and
// lookups into the title and stage select scenes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "harness.h"
#include "host/host_bridge.h"
#include "host/host_methods.h"

namespace tl {
class SceneStageSelect;
class SceneTitle;
}  // namespace tl

namespace tl::testing {

/// Launch: the record at its static start, then `setup`, then the scene made by `make`.
class SceneApp : public engine::Application {
 public:
  SceneApp(std::function<engine::Scene*()> make, std::function<void()> setup)
      : make_(std::move(make)), setup_(std::move(setup)) {}
  bool applicationDidFinishLaunching() override;
  void applicationDidEnterBackground() override {}
  void applicationWillEnterForeground() override {}

 private:
  std::function<engine::Scene*()> make_;
  std::function<void()> setup_;
};

/// A harness launched on the title scene.
std::unique_ptr<Harness> LaunchTitle(std::function<void()> setup = {});
/// A harness launched on the stage select scene.
std::unique_ptr<Harness> LaunchStageSelect(std::function<void()> setup = {});

/// The layer of the running scene as T, or nullptr.
template <class T>
T* RunningLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr || scene->getChildrenCount() == 0) return nullptr;
  return dynamic_cast<T*>(scene->getChildren().front());
}

/// Steps until no transition runs (at most `limit` frames).
void SettleTransition(Harness& h, int limit = 120);

/// The stage buttons of the page, in slot order.
std::vector<engine::MenuItemImage*> StageButtons(SceneStageSelect* scene);
/// Texts of the labels that are children of the node.
std::vector<std::string> ChildLabels(const engine::Node* node);
/// Direct children of the node with the tag.
int CountChildrenWithTag(const engine::Node* node, int tag);
/// Effects played among the audio calls.
std::vector<std::string> PlayedEffects(const std::vector<engine::AudioCall>& calls);

/// Records the up-calls the game makes.
class RecordingHost : public HostCallSink {
 public:
  RecordingHost() { setHostServices(this); }
  ~RecordingHost() override { setHostServices(nullptr); }
  std::vector<std::string> calls;

 protected:
  void onHostCall(HostMethod method, int) override {
    calls.emplace_back(hostMethodInfo(method).name);
  }
};

}  // namespace tl::testing
