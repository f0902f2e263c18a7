// Parallax holder: children follow the holder's position scaled by their ratio.
#include "engine/core/parallax_node.h"

#include <algorithm>

namespace tl::engine {

ParallaxNode* ParallaxNode::create() {
  return makeNode(new ParallaxNode());
}

void ParallaxNode::addChild(Node* child, int z, Vec2 ratio, Vec2 offset) {
  if (child == nullptr || child->getParent() != nullptr) {
    Node::addChild(child, z);  // logs and ignores
    return;
  }
  entries_.push_back({child, ratio, offset});
  Node::addChild(child, z);
  applyRatios();
}

void ParallaxNode::childWillDetach(Node* child) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                [child](const Entry& e) { return e.child == child; }),
                 entries_.end());
}

void ParallaxNode::applyRatios() const {
  // The child sits in the holder's space, so the holder's own move is taken back out.
  for (const Entry& e : entries_) {
    Vec2 p(position_.x * e.ratio.x + e.offset.x - position_.x,
           position_.y * e.ratio.y + e.offset.y - position_.y);
    e.child->setPosition(p);
  }
}

void ParallaxNode::visit(DrawContext& ctx, const Affine& parentWorld) const {
  applyRatios();
  Node::visit(ctx, parentWorld);
}

}  // namespace tl::engine
