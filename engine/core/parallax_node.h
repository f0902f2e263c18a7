// Parallax holder: each child moves by a ratio of the holder's own movement, plus an offset.
#pragma once

#include <vector>

#include "engine/core/node.h"

namespace tl::engine {

class ParallaxNode : public Node {
 public:
  static ParallaxNode* create();
  /// The child is drawn at offset + holder position x ratio (in scene terms).
  void addChild(Node* child, int z, Vec2 ratio, Vec2 offset);
  using Node::addChild;
  void visit(DrawContext& ctx, const Affine& parentWorld) const override;
  const char* typeName() const override { return "ParallaxNode"; }

 protected:
  ParallaxNode() = default;
  struct Entry {
    Node* child;
    Vec2 ratio, offset;
  };
  mutable std::vector<Entry> entries_;
  void applyRatios() const;
  void childWillDetach(Node* child) override;
};

}  // namespace tl::engine
