/*
 * Starts a test application on a single scene and reads facts back from the node tree and the
 * audio calls. The launch helpers wrap a scene maker and a setup function in a SceneApp, run it in
 * a Harness and step one frame before handing the harness over. The lookups below them hold no
 * state and only walk direct children or a list of calls.
 */
#include "menus_test_support.h"

#include "record/player_record.h"
#include "scenes/stage_select/scene_stage_select.h"
#include "scenes/title/scene_title.h"

namespace tl::testing {

bool SceneApp::applicationDidFinishLaunching() {
  engine::Director* director = engine::Director::getInstance();
  if (!director->getView()) director->setView(std::make_unique<engine::View>("test"));
  director->getView()->setDesignResolutionSize(1024, 640, engine::ResolutionPolicy::ExactFit);
  director->setAnimationInterval(1.0 / 60.0);
  // The order matters: setup_ changes the fresh record, so a later reset would wipe its values,
  // and make_ comes last so that the scene is built on them. An empty setup_ is allowed and
  // skipped, as calling it would throw.
  ResetPlayerRecordToStaticStart();
  if (setup_) setup_();
  director->runWithScene(make_());
  return true;
}

namespace {
std::unique_ptr<Harness> Launch(std::function<engine::Scene*()> make, std::function<void()> setup) {
  auto h = std::make_unique<Harness>([make, setup] { return new SceneApp(make, setup); });
  h->launch();
  h->step(1);
  return h;
}
}  // namespace

std::unique_ptr<Harness> LaunchTitle(std::function<void()> setup) {
  return Launch(&SceneTitle::createScene, std::move(setup));
}

std::unique_ptr<Harness> LaunchStageSelect(std::function<void()> setup) {
  return Launch(&SceneStageSelect::createScene, std::move(setup));
}

// Steps one more frame after the transition, and also when none was running. Reaching the limit is
// not reported, so the caller checks the scene itself.
void SettleTransition(Harness& h, int limit) {
  for (int i = 0; i < limit && engine::Director::getInstance()->isInTransition(); ++i) h.step(1);
  h.step(1);
}

std::vector<engine::MenuItemImage*> StageButtons(SceneStageSelect* scene) {
  std::vector<engine::MenuItemImage*> out;
  if (scene == nullptr) return out;
  for (engine::Node* child : scene->getChildren()) {
    auto* menu = dynamic_cast<engine::Menu*>(child);
    // Each stage button sits alone in its own menu. The image prefix then tells it from other
    // single-item menus and also fits the lock image, so locked stages keep their place in the
    // list.
    if (menu == nullptr || menu->getChildrenCount() != 1) continue;
    auto* item = dynamic_cast<engine::MenuItemImage*>(menu->getChildren().front());
    if (item != nullptr && item->getNormalImage().rfind("image/ui_stagebutton_", 0) == 0) {
      out.push_back(item);
    }
  }
  return out;
}

std::vector<std::string> ChildLabels(const engine::Node* node) {
  std::vector<std::string> out;
  for (engine::Node* child : node->getChildren()) {
    if (auto* label = dynamic_cast<engine::Label*>(child)) out.push_back(label->getString());
  }
  return out;
}

int CountChildrenWithTag(const engine::Node* node, int tag) {
  int n = 0;
  for (engine::Node* child : node->getChildren()) n += child->getTag() == tag ? 1 : 0;
  return n;
}

std::vector<std::string> PlayedEffects(const std::vector<engine::AudioCall>& calls) {
  std::vector<std::string> out;
  for (const engine::AudioCall& c : calls) {
    if (c.op == "playEffect") out.push_back(c.path);
  }
  return out;
}

}  // namespace tl::testing
