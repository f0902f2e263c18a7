#include "script/state_hash.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/inspect.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "record/player_record.h"
#include "script/scene_query.h"

namespace tl::script {

namespace {

// Whole 64-bit words mixed in one at a time: the hash runs every frame of a compared session,
// often under an emulator, where a byte at a time (FNV) costs most of the replay.
struct WordHash {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  void word(uint64_t w) {
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  /// A number's exact bits (-0 apart from 0).
  template <typename T>
  void value(T v) {
    static_assert(sizeof(T) <= sizeof(uint64_t), "one word");
    uint64_t w = 0;
    std::memcpy(&w, &v, sizeof v);
    word(w);
  }
  /// A text with its length, so "ab"+"c" and "a"+"bc" differ.
  void str(const char* s, size_t n) {
    word(n);
    for (; n >= 8; s += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, s, 8);
      word(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, s, n);
    word(tail);
  }
  void str(const std::string& s) { str(s.data(), s.size()); }
  void str(const char* s) { str(s, std::strlen(s)); }
};

// boxes holds the subtree's drawn rectangles in pre-order; *at is this node's.
void hashNode(const engine::Node* node, const std::vector<engine::Rect>& boxes, size_t* at,
              WordHash* h) {
  h->str(node->typeName());
  h->value(node->getTag());
  h->value(node->getLocalZOrder());
  h->str(dynamic_cast<const engine::Label*>(node) ? engine::inspect::textOf(node)
                                                  : engine::inspect::imageOf(node));
  h->value(node->getPositionX());
  h->value(node->getPositionY());
  h->value(node->getScaleX());
  h->value(node->getScaleY());
  const engine::Rect& box = boxes[(*at)++];
  h->value(box.origin.x);
  h->value(box.origin.y);
  h->value(box.size.width);
  h->value(box.size.height);
  h->value(uint8_t(node->isVisible()));
  const std::vector<engine::Node*>& children = node->getChildren();
  h->value(uint64_t(children.size()));
  for (const engine::Node* child : children) hashNode(child, boxes, at, h);
}

}  // namespace

uint64_t stateHash(uint64_t frame) {
  WordHash h;
  h.value(frame);
  engine::Node* layer = runningLayer();
  const bool inTransition = engine::Director::getInstance()->isInTransition();
  h.str(inTransition ? "transition" : layer ? layer->typeName() : "");
  for (const RecordField& f : PlayerRecordFields()) {
    switch (f.kind) {
      case RecordField::Kind::Integer:
        h.value(*static_cast<int*>(f.global));
        break;
      case RecordField::Kind::Boolean:
        h.value(uint8_t(*static_cast<bool*>(f.global)));
        break;
      case RecordField::Kind::Time:
        h.value(*static_cast<uint32_t*>(f.global));
        break;
    }
  }
  h.value(g_iStageNumber);
  h.value(g_currentPage);
  h.value(g_SceneIndex);
  h.value(uint8_t(g_CurrentScene != nullptr));
  if (!layer) return h.h;
  std::vector<engine::Node::Field> fields;
  layer->describeFields(fields);
  for (const engine::Node::Field& f : fields) {
    h.str(f.name);
    h.value(f.value);
  }
  std::vector<engine::Rect> boxes;
  for (const engine::Node* child : layer->getChildren()) {
    engine::inspect::drawnRects(child, &boxes);
    size_t at = 0;
    hashNode(child, boxes, &at, &h);
  }
  return h.h;
}

}  // namespace tl::script
