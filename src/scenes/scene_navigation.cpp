/*
 * Holds one maker function per scene name and builds scenes through that table. Registration fills
 * an entry, makeScene calls it, and goToScene passes the result to the Director only when there is
 * one.
 */
#include "scenes/scene_navigation.h"

#include <array>

namespace tl {

namespace {

// Must match the number of SceneName values: a name beyond it is ignored on registration and
// refused by makeScene.
constexpr size_t kSceneNames = 3;

std::array<SceneMaker, kSceneNames>& makers() {
  static std::array<SceneMaker, kSceneNames> table{};
  return table;
}

size_t indexOf(SceneName name) {
  return static_cast<size_t>(name);
}

}  // namespace

void registerSceneMaker(SceneName name, SceneMaker make) {
  if (indexOf(name) < kSceneNames) makers()[indexOf(name)] = make;
}

void clearSceneMakers() {
  makers().fill(nullptr);
}

engine::Scene* makeScene(SceneName name) {
  const size_t i = indexOf(name);
  if (i >= kSceneNames || !makers()[i]) {
    engine::logAt(engine::LogLevel::Warn, "scenes: no maker for scene %zu; staying", i);
    return nullptr;
  }
  return makers()[i]();
}

void goToScene(SceneName name, engine::Transition transition) {
  if (engine::Scene* next = makeScene(name))
    engine::Director::getInstance()->replaceScene(next, transition);
}

}  // namespace tl
