/*
 * Builds the JSON picture of the game. snapshotState() reads the director, the running layer, the
 * globals and the player record, both in memory and on disk, and walks the layer's nodes
 * recursively. EventLog works beside it: collect() drains the engine's and host's buffers into
 * rings, addTo() copies the rings into a state, and clear() starts the next interval.
 */
#include "script/state_dump.h"

#include <cmath>

#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "engine/core/inspect.h"
#include "engine/core/key_value_store.h"
#include "engine/core/label.h"
#include "engine/core/layer.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "record/player_record.h"
#include "script/scene_query.h"

namespace tl::script {

namespace {

// Whole numbers print as integers; others keep three decimals so dumps stay readable.
Json number(double v) {
  // 2.0 becomes 2 and 0.12345 becomes 0.123. Below 1e15 a double holds whole numbers exactly and
  // the cast to int64_t cannot overflow. NaN and infinity become null, as JSON has no number for
  // them.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15) return Json(int64_t(v));
  if (!std::isfinite(v)) return Json(nullptr);
  return Json(std::round(v * 1000) / 1000);
}

// Keys appear in the order of the field table, because the JSON type keeps insertion order.
Json recordJson() {
  Json out = Json::object();
  for (const RecordField& f : PlayerRecordFields()) {
    switch (f.kind) {
      case RecordField::Kind::Integer:
        out[f.key] = *static_cast<int*>(f.global);
        break;
      case RecordField::Kind::Boolean:
        out[f.key] = *static_cast<bool*>(f.global);
        break;
      case RecordField::Kind::Time:
        out[f.key] = *static_cast<uint32_t*>(f.global);
        break;
    }
  }
  return out;
}

// What the file holds, read afresh: the in-memory store may differ from the disk.
Json storedJson() {
  const engine::KeyValueStore& store = tl::PlayerStore();
  const std::string path = store.savePath();
  std::vector<uint8_t> bytes;
  if (!engine::fileIO().exists(path)) return Json::object();
  if (!engine::fileIO().readFile(path, &bytes)) return Json(nullptr);
  std::map<std::string, engine::KeyValueStore::Entry> entries;
  int badLines = 0;
  if (!engine::KeyValueStore::parse(std::string(bytes.begin(), bytes.end()),
                                    store.config().formatName, &entries, &badLines))
    return Json(nullptr);
  Json out = Json::object();
  for (const auto& [key, entry] : entries) {
    // Flags are held as numbers in the entry; comparing with 0 makes them true or false, the form
    // recordJson() gives its booleans.
    if (entry.kind == engine::KeyValueStore::Entry::Kind::Boolean)
      out[key] = entry.value != 0;
    else
      out[key] = entry.value;
  }
  return out;
}

Json nodeJson(const engine::Node* node) {
  Json j = Json::object();
  j["type"] = node->typeName();
  if (node->getTag() == engine::Node::kInvalidTag)
    j["tag"] = nullptr;
  else
    j["tag"] = node->getTag();
  j["z"] = node->getLocalZOrder();
  if (dynamic_cast<const engine::Label*>(node)) {
    j["text"] = engine::inspect::textOf(node);
  } else {
    std::string image = engine::inspect::imageOf(node);
    if (!image.empty()) j["image"] = image;
  }
  j["x"] = number(node->getPositionX());
  j["y"] = number(node->getPositionY());
  // The box is the drawn rectangle as left, bottom or top edge value, width and height, whereas x
  // and y above are the node's own position.
  engine::Rect box = engine::inspect::drawnRect(node);
  j["box"] = Json::array({number(box.origin.x), number(box.origin.y), number(box.size.width),
                          number(box.size.height)});
  j["scale"] = number(node->getScaleX());
  // "scale" is the horizontal factor; the separate pair appears only when the two differ, which
  // keeps evenly scaled nodes short.
  if (node->getScaleX() != node->getScaleY()) {
    j["scaleX"] = number(node->getScaleX());
    j["scaleY"] = number(node->getScaleY());
  }
  j["visible"] = node->isVisible();
  Json children = Json::array();
  for (const engine::Node* child : node->getChildren()) children.push_back(nodeJson(child));
  j["children"] = std::move(children);
  return j;
}

}  // namespace

Json snapshotState(uint64_t frame) {
  engine::Director* director = engine::Director::getInstance();
  engine::Node* layer = runningLayer();
  Json s = Json::object();
  s["frame"] = frame;
  // Tested before the layer, so during a transition the name is "transition" even though the
  // fields and nodes of a running layer are still listed below.
  if (director->isInTransition())
    s["scene"] = "transition";
  else if (layer)
    s["scene"] = layer->typeName();
  else
    s["scene"] = nullptr;
  s["record"] = recordJson();
  s["stored"] = storedJson();
  // g_CurrentScene is reduced to whether it is set, since an address could differ between runs and
  // break a comparison.
  s["globals"] = {{"g_iStageNumber", g_iStageNumber},
                  {"g_currentPage", g_currentPage},
                  {"g_SceneIndex", g_SceneIndex},
                  {"g_CurrentScene", g_CurrentScene != nullptr}};
  Json fields = Json::object();
  Json nodes = Json::array();
  // Without a layer "scene_fields" stays an empty object and "nodes" an empty array, so both keys
  // exist in every state.
  if (layer) {
    std::vector<engine::Node::Field> list;
    layer->describeFields(list);
    for (const auto& f : list) {
      if (f.isFlag)
        fields[f.name] = f.value != 0;
      else
        fields[f.name] = number(f.value);
    }
    for (const engine::Node* child : layer->getChildren()) nodes.push_back(nodeJson(child));
  }
  s["scene_fields"] = std::move(fields);
  s["nodes"] = std::move(nodes);
  return s;
}

// Calls are moved into the rings in the order they were taken. Without a host its ring simply
// stays empty.
void EventLog::collect() {
  for (auto& call : engine::AudioEngine::getInstance().takeCalls()) audio_.push(std::move(call));
  for (auto& line : engine::takeCapturedLog()) log_.push(std::move(line));
  if (host_)
    for (auto& call : host_->takeCalls()) host_calls_.push(std::move(call));
}

// Leaves the rings as they are, so the same events can be added to several states until clear() is
// called.
void EventLog::addTo(Json* state) const {
  Json audio = Json::array();
  audio_.forEach([&audio](const engine::AudioCall& call) {
    Json a = {{"op", call.op}};
    if (!call.path.empty()) a["path"] = call.path;
    // Keys are written only where they apply: "loop" for music and effects, the three sound
    // settings for effects alone.
    if (call.op == "playMusic" || call.op == "playEffect") a["loop"] = call.loop;
    if (call.op == "playEffect") {
      a["pitch"] = number(call.pitch);
      a["pan"] = number(call.pan);
      a["gain"] = number(call.gain);
    }
    audio.push_back(std::move(a));
  });
  Json host = Json::array();
  host_calls_.forEach([&host](const HostCall& call) {
    Json h = {{"name", call.name}};
    // A call without an argument has no "arg" key, which tells it apart from one whose argument is
    // 0.
    if (call.hasArg) h["arg"] = call.arg;
    host.push_back(std::move(h));
  });
  Json log = Json::array();
  log_.forEach([&log](const std::string& line) { log.push_back(line); });
  (*state)["audio"] = std::move(audio);
  (*state)["host"] = std::move(host);
  (*state)["log"] = std::move(log);
}

// Empties the rings only; whatever the engine or host still buffers arrives with the next
// collect().
void EventLog::clear() {
  audio_.clear();
  host_calls_.clear();
  log_.clear();
}

}  // namespace tl::script
