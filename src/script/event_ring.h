// The newest events up to a cap, oldest first: an event added when the ring is full takes the
// oldest one's place, at the same cost as any other (a program that never dumps collects every
// tick for hours).
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace tl::script {

template <class T>
class EventRing {
 public:
  explicit EventRing(size_t cap) : cap_(cap) {}

  void push(T item) {
    if (cap_ == 0) return;
    if (items_.size() < cap_) {
      items_.push_back(std::move(item));
      return;
    }
    items_[oldest_] = std::move(item);
    oldest_ = (oldest_ + 1) % cap_;
  }
  size_t size() const { return items_.size(); }
  /// Calls fn on each event, oldest first.
  template <class Fn>
  void forEach(Fn fn) const {
    for (size_t i = 0; i < items_.size(); ++i) fn(items_[(oldest_ + i) % items_.size()]);
  }
  void clear() {
    items_.clear();
    oldest_ = 0;
  }

 private:
  size_t cap_;
  size_t oldest_ = 0;  // where the next event goes once full
  std::vector<T> items_;
};

}  // namespace tl::script
