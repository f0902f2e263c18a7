// Action manager: steps actions of nodes on the stage and frees finished or stopped ones.
#include "engine/core/action_manager.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace tl::engine {

ActionManager& ActionManager::getInstance() {
  // Allocated once and never deleted, so no destructor runs at program exit.
  static ActionManager* manager = new ActionManager();
  return *manager;
}

void ActionManager::add(Action* action, Node* target) {
  Entry e;
  e.action.reset(action);
  e.target = target;
  entries_.push_back(std::move(e));
  // The node's counter follows its live entries: up here, down in kill().
  ++target->actionCount_;
  action->startWithTarget(target);
}

void ActionManager::kill(Entry& e) {
  // Without this guard a second kill would lower the node's counter twice.
  if (e.dead) return;
  e.dead = true;
  if (e.target != nullptr) --e.target->actionCount_;
  // A dead entry can outlast its node until compact(), so it keeps no pointer to it.
  e.target = nullptr;
  e.action->stop();
}

void ActionManager::update(float dt) {
  ++stepping_;
  // Fixed before the loop: actions added by a callback wait for the next update. The vector cannot
  // shrink meanwhile, because compact() does nothing while stepping_ is above 0.
  size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (entries_[i].dead) continue;
    Node* target = entries_[i].target;
    if (!target->isRunning()) continue;
    // The raw pointer stays valid when entries_ reallocates, since only the unique_ptr moves and
    // not the action.
    Action* action = entries_[i].action.get();
    action->step(dt);
    // The step may have stopped this action or added others (entries_ may have grown).
    if (!entries_[i].dead && action->isDone()) kill(entries_[i]);
  }
  --stepping_;
  compact();
}

void ActionManager::compact() {
  // Erasing during a step would delete an action whose step() is still on the call stack and shift
  // the indices update() uses.
  if (stepping_ > 0) return;
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
      entries_.end());
}

void ActionManager::removeAllForTarget(Node* target) {
  for (Entry& e : entries_) {
    if (!e.dead && e.target == target) kill(e);
  }
  compact();
}

void ActionManager::remove(Action* action) {
  for (Entry& e : entries_) {
    if (!e.dead && e.action.get() == action) kill(e);
  }
  compact();
}

int ActionManager::countForTarget(const Node* target) const {
  int n = 0;
  for (const Entry& e : entries_) n += (!e.dead && e.target == target) ? 1 : 0;
  return n;
}

void ActionManager::clear() {
  for (Entry& e : entries_) kill(e);
  compact();
}

}  // namespace tl::engine
