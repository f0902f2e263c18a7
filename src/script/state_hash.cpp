#include "script/state_hash.h"

#include <vector>

#include "engine/core/director.h"
#include "engine/core/fnv_hash.h"
#include "engine/core/inspect.h"
#include "engine/core/label.h"
#include "engine/core/node.h"
#include "record/player_record.h"
#include "script/scene_query.h"

namespace tl::script {

namespace {

void hashNode(const engine::Node* node, engine::Fnv1a* h) {
  h->str(node->typeName());
  h->value(node->getTag());
  h->value(node->getLocalZOrder());
  h->str(dynamic_cast<const engine::Label*>(node) ? engine::inspect::textOf(node)
                                                  : engine::inspect::imageOf(node));
  h->value(node->getPositionX());
  h->value(node->getPositionY());
  h->value(node->getScaleX());
  h->value(node->getScaleY());
  const engine::Rect box = engine::inspect::drawnRect(node);
  h->value(box.origin.x);
  h->value(box.origin.y);
  h->value(box.size.width);
  h->value(box.size.height);
  h->value(uint8_t(node->isVisible()));
  const std::vector<engine::Node*>& children = node->getChildren();
  h->value(uint64_t(children.size()));
  for (const engine::Node* child : children) hashNode(child, h);
}

}  // namespace

uint64_t stateHash(uint64_t frame) {
  engine::Fnv1a h;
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
  for (const engine::Node* child : layer->getChildren()) hashNode(child, &h);
  return h.h;
}

}  // namespace tl::script
