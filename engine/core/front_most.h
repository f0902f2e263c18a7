// The one front-most walk: the order in which a touch meets nodes, which is the reverse of the
// order they are drawn in. Touch dispatch, inspection and anything that picks "the node in front"
// use it, so they can never disagree.
#pragma once

#include <vector>

#include "engine/core/node.h"

namespace tl::engine {

/// Visits root and its subtree front-most first: a node's children of z >= 0 (last drawn
/// first), then the node itself, then its children of z < 0. A hidden node and its subtree are
/// skipped. Stops at the first node for which fn returns true and returns it; nullptr if none.
/// A template, so each touch's walk over the whole tree calls fn inline.
template <class Fn>
Node* findFrontToBack(Node* root, const Fn& fn) {
  if (root == nullptr || !root->isVisible()) return nullptr;
  const std::vector<Node*>& kids = root->getChildren();
  size_t firstNonNegative = 0;
  while (firstNonNegative < kids.size() && kids[firstNonNegative]->getLocalZOrder() < 0) {
    ++firstNonNegative;
  }
  for (size_t i = kids.size(); i > firstNonNegative; --i) {
    if (Node* hit = findFrontToBack(kids[i - 1], fn)) return hit;
  }
  if (fn(root)) return root;
  for (size_t i = firstNonNegative; i > 0; --i) {
    if (Node* hit = findFrontToBack(kids[i - 1], fn)) return hit;
  }
  return nullptr;
}

}  // namespace tl::engine
