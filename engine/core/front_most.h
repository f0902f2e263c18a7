// The one front-most walk: the order in which a touch meets nodes, which is the reverse of the
// order they are drawn in. Touch dispatch, inspection and anything that picks "the node in front"
// use it, so they can never disagree.
#pragma once

#include <functional>

namespace tl::engine {

class Node;

/// Visits root and its subtree front-most first: a node's children of z >= 0 (last drawn
/// first), then the node itself, then its children of z < 0. A hidden node and its subtree are
/// skipped. Stops at the first node for which fn returns true and returns it; nullptr if none.
Node* findFrontToBack(Node* root, const std::function<bool(Node*)>& fn);

}  // namespace tl::engine
