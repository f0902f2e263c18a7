// The game's state as one JSON object: what `dump` prints and what `expect` checks.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/audio.h"
#include "script/event_ring.h"
#include "script/recording_host.h"

namespace tl::script {

using Json = nlohmann::ordered_json;

/// Everything but the events: frame, scene, record, stored, globals, scene_fields, nodes.
Json snapshotState(uint64_t frame);

/// What happened between two dumps: audio calls, host up-calls and log lines, the newest
/// kMaxEvents of each when a program runs long without a dump.
class EventLog {
 public:
  static constexpr size_t kMaxEvents = 10000;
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
  EventRing<engine::AudioCall> audio_{kMaxEvents};
  EventRing<HostCall> host_calls_{kMaxEvents};
  EventRing<std::string> log_{kMaxEvents};
};

}  // namespace tl::script
