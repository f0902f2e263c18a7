// Small helpers the run world shares: finding a slot's node safely, the random draws and the
// leftward step.
#pragma once

#include <cstdlib>

#include "engine/core/node.h"

namespace tl::world {

/// A random number from 0 to n - 1, lrand48() mod n: every random choice of the run world,
/// one draw of the generator per call.
inline long RandomBelow(long n) {
  return lrand48() % n;
}

/// The node of a slot: the field when it is still a child carrying the tag (checked by pointer,
/// never by following a possibly stale field), otherwise the first child with the tag, or
/// nullptr when the scene has none.
inline engine::Node* Slot(const engine::Node* scene, const engine::Node* field, int tag) {
  engine::Node* found = scene->getChildByTag(tag);
  if (found == nullptr || found == field || field == nullptr) return found;
  for (engine::Node* child : scene->getChildren()) {
    if (child == field && child->getTag() == tag) return child;
  }
  return found;
}

/// Past the left edge: x below minus the width of the current box.
inline bool IsPastLeftEdge(const engine::Node* node) {
  return node->getPositionX() < -node->getBoundingBox().size.width;
}

/// Moves the node `step` to the left unless it has passed the left edge.
inline void StepLeft(engine::Node* node, float step) {
  if (IsPastLeftEdge(node)) return;
  node->setPosition(node->getPositionX() - step, node->getPositionY());
}

}  // namespace tl::world
