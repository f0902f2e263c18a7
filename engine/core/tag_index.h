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
  /// The run of the tag, or nullptr when no child carries it.
  Run* find(int tag);
  const Run* find(int tag) const;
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
  size_t home(int tag) const;
  size_t slotOf(int tag) const;  // the tag's slot, or slots_.size() when absent
  void grow();
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace tl::engine
