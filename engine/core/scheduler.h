// Per-node timers counted in whole ticks, so 0.5 s and 1.0 s timers never drift. Internal to
// the engine core.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tl::engine {

class Node;

class Scheduler {
 public:
  static Scheduler& getInstance();
  /// interval in seconds; shorter than one tick runs every tick.
  void schedule(Node* target, std::function<void(float)> fn, float interval, const std::string& key,
                double tickSeconds);
  void unschedule(Node* target, const std::string& key);
  void unscheduleAll(Node* target);
  bool isScheduled(const Node* target, const std::string& key) const;
  /// One tick: timers of running nodes count it and fire when due.
  void update(double tickSeconds);
  /// Forgets everything (test isolation).
  void clear();

 private:
  struct Entry {
    Node* target = nullptr;
    std::string key;
    std::function<void(float)> fn;
    int intervalTicks = 1;
    int ticksSince = 0;
    bool dead = false;
  };
  void kill(Entry& e);
  void compact();
  std::vector<Entry> entries_;
  int running_ = 0;
};

}  // namespace tl::engine
