// Reading the scene graph from outside: find what a player would see and where it is drawn.
// Used by the headless harness and the desktop script runner.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace tl::engine {

class Node;

namespace inspect {

/// Visits the visible nodes under root (root included), front-most first, the order a touch
/// meets them in; stops when fn returns true and returns that node. Root nullptr means the
/// running scene; a root inside a hidden parent finds nothing, as no touch reaches it.
Node* findFrontMost(Node* root, const std::function<bool(Node*)>& fn);
/// First visible node with the tag; root nullptr means the running scene.
Node* findByTag(int tag, Node* root = nullptr);
/// First visible node showing the image (Sprite image, MenuItemImage current or normal image,
/// ProgressTimer image).
Node* findByImage(const std::string& path, Node* root = nullptr);
/// First visible Label with exactly this text.
Node* findByText(const std::string& text, Node* root = nullptr);
/// First visible Label whose text contains the piece.
Node* findByTextContaining(const std::string& piece, Node* root = nullptr);
/// The node's drawn rectangle in scene coordinates; for a node that draws nothing itself (a
/// Menu, a plain Node, a Layer) the union of its visible descendants' rectangles.
Rect drawnRect(const Node* node);
/// drawnRect of root and of every node below it, in pre-order (a node, then its children's
/// subtrees in order), in one walk: a container's rectangle is not made again for each level.
void drawnRects(const Node* root, std::vector<Rect>* preorder);
/// The image the node shows now ("" when none).
std::string imageOf(const Node* node);
/// The label's text ("" for other nodes).
std::string textOf(const Node* node);
/// One line per node, indented by depth: type, tag, position, size, visibility, image or text.
std::string dumpTree(const Node* root);

}  // namespace inspect
}  // namespace tl::engine
