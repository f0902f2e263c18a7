// Scheduler: timers counted in ticks; a callback may unschedule itself or schedule others.
#include "engine/core/scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace tl::engine {

// Allocated once and never deleted, so it stays usable while static objects are destroyed at exit.
Scheduler& Scheduler::getInstance() {
  static Scheduler* scheduler = new Scheduler();
  return *scheduler;
}

void Scheduler::schedule(Node* target, std::function<void(float)> fn, float interval,
                         const std::string& key, double tickSeconds) {
  // One timer per target and key: scheduling again replaces the old one and restarts its count.
  unschedule(target, key);
  Entry e;
  e.target = target;
  e.key = key;
  e.fn = std::move(fn);
  double ticks = tickSeconds > 0 ? double(interval) / tickSeconds : 1.0;
  // An interval of 0.1 s at 60 ticks per second becomes 6 ticks; anything shorter than a tick
  // still waits one.
  e.intervalTicks = std::max(1, int(std::lround(ticks)));
  entries_.push_back(std::move(e));
  ++target->timerCount_;
}

// Only marks the entry. The dead check keeps timerCount_ from dropping twice for one timer.
void Scheduler::kill(Entry& e) {
  if (e.dead) return;
  e.dead = true;
  if (e.target != nullptr) --e.target->timerCount_;
  e.target = nullptr;
}

void Scheduler::compact() {
  // Erasing during update() would shift the entries under its index, so the dead ones wait until
  // it ends.
  if (running_ > 0) return;
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
      entries_.end());
}

void Scheduler::unschedule(Node* target, const std::string& key) {
  for (Entry& e : entries_) {
    if (!e.dead && e.target == target && e.key == key) kill(e);
  }
  compact();
}

void Scheduler::unscheduleAll(Node* target) {
  for (Entry& e : entries_) {
    if (!e.dead && e.target == target) kill(e);
  }
  compact();
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
  for (const Entry& e : entries_) {
    if (!e.dead && e.target == target && e.key == key) return true;
  }
  return false;
}

void Scheduler::update(double tickSeconds) {
  ++running_;
  // Fixed before the loop, so timers added by a callback first count on the next tick.
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    // A target that is not running keeps its tick count and carries on from there later.
    if (entries_[i].dead || !entries_[i].target->isRunning()) continue;
    if (++entries_[i].ticksSince < entries_[i].intervalTicks) continue;
    float elapsed = float(entries_[i].ticksSince * tickSeconds);
    entries_[i].ticksSince = 0;
    // Copied: the callback may unschedule itself, and entries_ may grow while it runs.
    std::function<void(float)> fn = entries_[i].fn;
    fn(elapsed);
  }
  --running_;
  compact();
}

void Scheduler::clear() {
  for (Entry& e : entries_) kill(e);
  compact();
}

}  // namespace tl::engine
