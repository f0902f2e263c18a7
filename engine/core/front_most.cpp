// Front-most walk over the node tree.
#include "engine/core/front_most.h"

#include "engine/core/node.h"

namespace tl::engine {

Node* findFrontToBack(Node* root, const std::function<bool(Node*)>& fn) {
  if (root == nullptr || !root->isVisible()) return nullptr;
  const std::vector<Node*>& kids = root->getChildren();
  size_t firstNonNegative = 0;
  // The split relies on children being sorted by z order, negatives first: for z values -1, 0, 2
  // it stops at index 1, and the visit order is 2, 0, the node itself, then -1.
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
