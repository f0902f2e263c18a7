/*
 * Finds nodes and free spots in the running scene by what is drawn. Searches for the script start
 * at the scene's first child, and emptyCourseSpot tests its candidate points with findDrawn.
 */
#include "script/scene_query.h"

#include "engine/core/director.h"
#include "engine/core/inspect.h"
#include "engine/core/layer.h"
#include "engine/core/menu.h"

namespace tl::script {

using engine::Node;

Node* runningLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene || scene->getChildren().empty()) return nullptr;
  return scene->getChildren().front();
}

Node* findDrawn(Node* root, const std::function<bool(Node*)>& match) {
  if (!root) return nullptr;
  return engine::inspect::findFrontMost(root, [&](Node* n) {
    if (!match(n)) return false;
    // A match with zero width or height is refused, since there is nothing on screen to tap.
    engine::Rect r = engine::inspect::drawnRect(n);
    return r.size.width > 0 && r.size.height > 0;
  });
}

engine::Vec2 emptyCourseSpot() {
  // Low on the left first: no button of any scene sits there; then other open water.
  static const engine::Vec2 kCandidates[] = {{96, 64},   {512, 300}, {300, 160},
                                             {760, 160}, {200, 420}, {512, 40}};
  Node* layer = runningLayer();
  for (engine::Vec2 spot : kCandidates) {
    Node* button = findDrawn(layer, [&](Node* n) {
      return dynamic_cast<engine::MenuItem*>(n) &&
             engine::inspect::drawnRect(n).containsPoint(spot);
    });
    if (!button) return spot;
  }
  // With every candidate covered the first is returned anyway, so the result may lie on a button.
  return kCandidates[0];
}

}  // namespace tl::script
