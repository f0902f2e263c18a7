// Tag index of a node's children: for each tag, the children carrying it, first to last in
// drawing order, so the first child with a tag is found in constant time however many there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tl::engine {

class Node;

/// Open-addressed table from tag to the ends of that tag's run of children. The run itself is
/// linked through the children (Node keeps the links); the table only holds its two ends. It
/// never shrinks, so removing and adding children of tags it has seen allocates nothing.
class TagIndex {
 public:
  struct Run {
    Node* first = nullptr;
    Node* last = nullptr;
  };
  /// The run of the tag, or nullptr when no child carries it. Inline: scenes look tags up
  /// dozens of times a frame.
  Run* find(int tag) {
    size_t i = slotOf(tag);
    return i < slots_.size() ? &slots_[i].run : nullptr;
  }
  const Run* find(int tag) const {
    size_t i = slotOf(tag);
    return i < slots_.size() ? &slots_[i].run : nullptr;
  }
  /// The run of the tag, made empty when it is new (may grow the table).
  Run& findOrAdd(int tag);
  /// Forgets the tag (its run must be empty by then).
  void erase(int tag);
  /// Forgets every tag.
  void clear();
  size_t size() const { return used_; }

 private:
  struct Slot {
    int tag = 0;
    bool used = false;
    Run run;
  };
  size_t home(int tag) const {
    uint32_t h = uint32_t(tag) * 0x9E3779B9u;
    return size_t(h ^ (h >> 16)) & (slots_.size() - 1);
  }
  // The tag's slot, or slots_.size() when absent.
  size_t slotOf(int tag) const {
    if (slots_.empty()) return 0;
    const size_t mask = slots_.size() - 1;
    for (size_t i = home(tag);; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (!s.used) return slots_.size();
      if (s.tag == tag) return i;
    }
  }
  void grow();
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace tl::engine
