// Time-based actions run on nodes by the director's action manager, in engine time.
// runAction takes ownership; an action stopped while it runs is freed at a safe point.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace tl::engine {

class Node;

class Action {
 public:
  virtual ~Action() = default;
  /// Binds the action to its target and restarts it.
  virtual void startWithTarget(Node* target);
  /// Advances by dt seconds.
  virtual void step(float dt) = 0;
  virtual bool isDone() const = 0;
  virtual void stop() { target_ = nullptr; }
  Node* getTarget() const { return target_; }
  /// A fresh copy that can run on another node.
  virtual Action* clone() const = 0;

 protected:
  Node* target_ = nullptr;
};

/// An action with a fixed duration; update(t) receives progress 0..1.
class FiniteTimeAction : public Action {
 public:
  float getDuration() const { return duration_; }
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return elapsed_ >= duration_ && started_; }
  virtual void update(float t) = 0;
  /// Time stepped past the end (carried into the next action of a sequence or repeat).
  float overshoot() const { return elapsed_ > duration_ ? float(elapsed_ - duration_) : 0.0f; }

 protected:
  float duration_ = 0;
  double elapsed_ = 0;  // double: thousands of 1/60 s steps must not drift
  bool started_ = false;
  bool firstStep_ = true;
};

/// Image frames shown one after the other, `delay` seconds each; a sprite target changes its
/// texture (and content size) at each frame; the first frame shows at once.
class Animate : public FiniteTimeAction {
 public:
  static Animate* create(std::vector<std::string> frames, float delayPerFrame);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  Action* clone() const override;
  const std::vector<std::string>& frames() const { return frames_; }

 private:
  std::vector<std::string> frames_;
  float delay_ = 0;
  int shown_ = -1;
};

class MoveBy : public FiniteTimeAction {
 public:
  static MoveBy* create(float duration, Vec2 delta);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  Action* clone() const override;

 private:
  Vec2 delta_, start_, previous_;
};

class MoveTo : public FiniteTimeAction {
 public:
  static MoveTo* create(float duration, Vec2 to);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  Action* clone() const override;

 private:
  Vec2 to_, start_;
};

class DelayTime : public FiniteTimeAction {
 public:
  static DelayTime* create(float duration);
  void update(float) override {}
  Action* clone() const override;
};

/// Calls a function once (instant). The function may remove the target.
class CallFunc : public FiniteTimeAction {
 public:
  static CallFunc* create(std::function<void()> fn);
  void startWithTarget(Node* target) override;
  void update(float t) override;
  Action* clone() const override;

 private:
  std::function<void()> fn_;
  bool called_ = false;
};

/// Runs its actions one after the other (takes ownership of them).
class Sequence : public FiniteTimeAction {
 public:
  static Sequence* create(std::vector<FiniteTimeAction*> actions);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  void update(float) override {}
  void stop() override;
  Action* clone() const override;

 private:
  std::vector<std::unique_ptr<FiniteTimeAction>> actions_;
  size_t current_ = 0;
};

/// Runs the inner action `times` times (takes ownership).
class Repeat : public FiniteTimeAction {
 public:
  static Repeat* create(FiniteTimeAction* inner, int times);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_ >= times_; }
  void update(float) override {}
  void stop() override;
  Action* clone() const override;

 private:
  std::unique_ptr<FiniteTimeAction> inner_;
  int times_ = 1;
  int done_ = 0;
};

/// Runs the inner action for ever (takes ownership).
class RepeatForever : public Action {
 public:
  static RepeatForever* create(FiniteTimeAction* inner);
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  void stop() override;
  Action* clone() const override;

 private:
  std::unique_ptr<FiniteTimeAction> inner_;
};

}  // namespace tl::engine
