// The game's state as one JSON object: what `dump` prints and what `expect` checks.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/audio.h"
#include "script/recording_host.h"

namespace tl::script {

using Json = nlohmann::ordered_json;

/// Everything but the events: frame, scene, record, stored, globals, scene_fields, nodes.
Json snapshotState(uint64_t frame);

/// What happened between two dumps: audio calls, host up-calls and log lines.
class EventLog {
 public:
  explicit EventLog(RecordingHost* host) : host_(host) {}
  /// Moves the engine's recent audio calls, log lines and host calls in here (every frame, so
  /// the engine's own bounded buffers never drop any).
  void collect();
  /// Adds "audio", "host" and "log" to the state.
  void addTo(Json* state) const;
  void clear();
  RecordingHost* host() const { return host_; }

 private:
  RecordingHost* host_;
  std::vector<engine::AudioCall> audio_;
  std::vector<HostCall> host_calls_;
  std::vector<std::string> log_;
};

}  // namespace tl::script
