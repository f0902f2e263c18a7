// Runs every node's actions once a tick. Internal to the engine core.
//
// An action stopped while it (or another action) steps is only marked; it is freed after the
// step loop, so a callback may stop its own action or remove its own node.
#pragma once

#include <memory>
#include <vector>

namespace tl::engine {

class Action;
class Node;

class ActionManager {
 public:
  static ActionManager& getInstance();
  /// Takes ownership and starts the action on the target.
  void add(Action* action, Node* target);
  /// Steps the actions of running nodes that existed when the step began.
  void update(float dt);
  void removeAllForTarget(Node* target);
  void remove(Action* action);
  int countForTarget(const Node* target) const;
  /// Frees everything (test isolation).
  void clear();

 private:
  struct Entry {
    std::unique_ptr<Action> action;
    Node* target = nullptr;
    bool dead = false;
  };
  void kill(Entry& e);
  void compact();
  std::vector<Entry> entries_;
  int stepping_ = 0;
};

}  // namespace tl::engine
