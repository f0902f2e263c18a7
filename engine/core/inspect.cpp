// Scene graph inspection for tests and scripted runs.
#include "engine/core/inspect.h"

#include <cstdio>

#include "engine/core/director.h"
#include "engine/core/front_most.h"
#include "engine/core/label.h"
#include "engine/core/layer.h"
#include "engine/core/menu.h"
#include "engine/core/particle_system.h"
#include "engine/core/progress_timer.h"
#include "engine/core/sprite.h"
#include "engine/core/texture_cache.h"

namespace tl::engine::inspect {

namespace {

Node* rootOr(Node* root) {
  return root != nullptr ? root : Director::getInstance()->getRunningScene();
}

// Does the node put anything on screen itself (not counting its children)?
bool drawsItself(const Node* node) {
  // A Sprite without a texture or a Label without text counts as drawing nothing, so its rectangle
  // is made from its children instead.
  if (auto* s = dynamic_cast<const Sprite*>(node)) return s->getTexture() != nullptr;
  if (auto* l = dynamic_cast<const Label*>(node)) return !l->getString().empty();
  if (dynamic_cast<const MenuItemImage*>(node) != nullptr) return true;
  if (dynamic_cast<const ProgressTimer*>(node) != nullptr) return true;
  return false;
}

}  // namespace

Node* findFrontMost(Node* root, const std::function<bool(Node*)>& fn) {
  Node* r = rootOr(root);
  // The walk checks visibility only from its root downwards, so hidden parents above the root have
  // to be ruled out here.
  if (r == nullptr || !r->isVisibleInTree()) return nullptr;
  return engine::findFrontToBack(r, fn);
}

Node* findByTag(int tag, Node* root) {
  return findFrontMost(root, [tag](Node* n) { return n->getTag() == tag; });
}

// An empty path matches the first visited node that has no image, because imageOf() gives "" for
// it.
Node* findByImage(const std::string& path, Node* root) {
  return findFrontMost(root, [&path](Node* n) {
    // The normal image matches too, so an item can be found by it even while it shows another one.
    if (auto* item = dynamic_cast<MenuItemImage*>(n)) {
      return item->currentImage() == path || item->getNormalImage() == path;
    }
    return imageOf(n) == path;
  });
}

Node* findByText(const std::string& text, Node* root) {
  return findFrontMost(root, [&text](Node* n) {
    auto* l = dynamic_cast<Label*>(n);
    return l != nullptr && l->getString() == text;
  });
}

// An empty piece matches the first visible Label, whatever its text.
Node* findByTextContaining(const std::string& piece, Node* root) {
  return findFrontMost(root, [&piece](Node* n) {
    auto* l = dynamic_cast<Label*>(n);
    return l != nullptr && l->getString().find(piece) != std::string::npos;
  });
}

// The node's own visibility is not checked, only that of its descendants. A node that draws itself
// returns its own box, and children reaching outside that box do not widen it.
Rect drawnRect(const Node* node) {
  if (node == nullptr) return {};
  if (drawsItself(node)) return node->getBoundingBoxInWorld();
  Rect all;
  for (const Node* c : node->getChildren()) {
    if (c->isVisible()) all = all.unionWith(drawnRect(c));
  }
  return all;
}

namespace {
// Children first, so a container's union is made once from its children's rectangles.
Rect drawnRectsInto(const Node* node, std::vector<Rect>* out) {
  // The slot is reserved before the children add theirs, which keeps the list in pre-order
  // although the value is known only afterwards. It is kept as an index because growing the vector
  // would invalidate a reference.
  const size_t at = out->size();
  out->emplace_back();
  Rect all;
  for (const Node* c : node->getChildren()) {
    // A hidden child is still walked so that each node has its entry and positions match a
    // pre-order walk of the tree; its rectangle just stays out of the union.
    const Rect r = drawnRectsInto(c, out);
    if (c->isVisible()) all = all.unionWith(r);
  }
  const Rect mine = drawsItself(node) ? node->getBoundingBoxInWorld() : all;
  (*out)[at] = mine;
  return mine;
}
}  // namespace

void drawnRects(const Node* root, std::vector<Rect>* preorder) {
  // Cleared even for a null root, so the caller never sees rectangles from an earlier call.
  preorder->clear();
  if (root != nullptr) drawnRectsInto(root, preorder);
}

std::string imageOf(const Node* node) {
  if (auto* s = dynamic_cast<const Sprite*>(node)) return s->getImagePath();
  if (auto* item = dynamic_cast<const MenuItemImage*>(node)) return item->currentImage();
  if (auto* p = dynamic_cast<const ProgressTimer*>(node)) return p->getImagePath();
  if (auto* ps = dynamic_cast<const ParticleSystem*>(node)) return ps->getTextureImage();
  return "";
}

std::string textOf(const Node* node) {
  if (auto* l = dynamic_cast<const Label*>(node)) return l->getString();
  return "";
}

namespace {
void dumpInto(const Node* n, int depth, std::string* out) {
  char line[256];
  Vec2 p = n->getPosition();
  Size s = n->getContentSize();
  // The "%*s" with an empty string pads by two spaces per level, six at depth 3. The line is cut
  // at 255 characters; image and text are appended separately below, so their length does not
  // matter to the buffer.
  std::snprintf(line, sizeof line, "%*s%s tag=%d z=%d pos=(%.1f,%.1f) size=(%.1f,%.1f)%s",
                depth * 2, "", n->typeName(), n->getTag(), n->getLocalZOrder(), p.x, p.y, s.width,
                s.height, n->isVisible() ? "" : " hidden");
  out->append(line);
  std::string image = imageOf(n), text = textOf(n);
  if (!image.empty()) out->append(" image=" + image);
  if (!text.empty()) out->append(" text=\"" + text + "\"");
  out->push_back('\n');
  for (const Node* c : n->getChildren()) dumpInto(c, depth + 1, out);
}
}  // namespace

std::string dumpTree(const Node* root) {
  std::string out;
  if (root != nullptr) dumpInto(root, 0, &out);
  return out;
}

}  // namespace tl::engine::inspect
