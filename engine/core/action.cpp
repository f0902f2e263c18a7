// Actions: frame animation, moves, delays, callbacks, sequences and repeats, in engine time.
#include "engine/core/action.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace tl::engine {

namespace {
// Steps of 1/60 s never land exactly on a duration; closer than this counts as there.
constexpr double kTimeEpsilon = 1e-5;

// Adds dt and raises a total that falls within the epsilon of duration up to it, so the elapsed_
// >= duration_ test in isDone() holds. With duration 1, a total of 0.999995 becomes 1.0, while
// 1.02 stays 1.02: the max keeps a real overrun for overshoot() to hand on.
void advance(double* elapsed, float duration, float dt) {
  *elapsed += dt;
  if (duration - *elapsed < kTimeEpsilon) *elapsed = std::max<double>(*elapsed, duration);
}
}  // namespace

void Action::startWithTarget(Node* target) {
  target_ = target;
}

// --- FiniteTimeAction --------------------------------------------------------------------------

void FiniteTimeAction::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  // Clearing the elapsed time lets Repeat and RepeatForever run the same object again for each
  // round.
  elapsed_ = 0;
  started_ = true;
  firstStep_ = true;
}

void FiniteTimeAction::step(float dt) {
  firstStep_ = false;
  advance(&elapsed_, duration_, dt);
  // A zero duration goes straight to progress 1 instead of dividing by zero. The cap holds
  // progress at 1 while elapsed_ itself keeps the overrun.
  update(duration_ > 0 ? float(std::min(1.0, elapsed_ / duration_)) : 1.0f);
}

// --- Animate -----------------------------------------------------------------------------------

Animate* Animate::create(std::vector<std::string> frames, float delayPerFrame) {
  auto* a = new Animate();
  a->frames_ = std::move(frames);
  a->delay_ = std::max(0.0f, delayPerFrame);
  // Three frames at 0.2 s last 0.6 s. With a zero delay the duration is 0, so the first step jumps
  // to the last frame.
  a->duration_ = a->delay_ * float(a->frames_.size());
  return a;
}

void Animate::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  // No index equals -1, so the update(0) below sets frame 0 even on a restart.
  shown_ = -1;
  update(0);
}

void Animate::update(float t) {
  if (frames_.empty() || target_ == nullptr) return;
  int n = int(frames_.size());
  // With 3 frames, t = 0.5 gives 1.5 and so frame 1; t = 1 gives 3, capped to frame 2. The small
  // addend keeps a product that rounds just below a whole number from showing the previous frame
  // for one more step.
  int index = std::min(n - 1, int(std::floor(t * n + 1e-4f)));
  if (index == shown_) return;
  shown_ = index;
  // On a target that is not a Sprite the action still takes its time but changes nothing.
  if (auto* sprite = dynamic_cast<Sprite*>(target_)) sprite->setTexture(frames_[index]);
}

Action* Animate::clone() const {
  return create(frames_, delay_);
}

// --- MoveBy / MoveTo ---------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, Vec2 delta) {
  auto* a = new MoveBy();
  a->duration_ = std::max(0.0f, duration);
  a->delta_ = delta;
  return a;
}

void MoveBy::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  // previous_ holds the position this action last wrote; any difference found at the next update
  // is someone else's move.
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (target_ == nullptr) return;
  // Moves made by others meanwhile are kept, so two moves on one node add up.
  start_ = start_ + (target_->getPosition() - previous_);
  // Along one axis, with start 0, delta 10 and t = 0.5 the node goes to 5. If other code then puts
  // it at 8, start_ becomes 3 and t = 1 ends at 13.
  Vec2 p = start_ + delta_ * t;
  target_->setPosition(p);
  previous_ = p;
}

Action* MoveBy::clone() const {
  return create(duration_, delta_);
}

MoveTo* MoveTo::create(float duration, Vec2 to) {
  auto* a = new MoveTo();
  a->duration_ = std::max(0.0f, duration);
  a->to_ = to;
  return a;
}

void MoveTo::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveTo::update(float t) {
  // Interpolates between two fixed points, so unlike MoveBy it overwrites what others did to the
  // position since the last step.
  if (target_ != nullptr) target_->setPosition(start_ + (to_ - start_) * t);
}

Action* MoveTo::clone() const {
  return create(duration_, to_);
}

// --- DelayTime / CallFunc ----------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
  auto* a = new DelayTime();
  a->duration_ = std::max(0.0f, duration);
  return a;
}

Action* DelayTime::clone() const {
  return create(duration_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
  // duration_ stays 0, so the first step calls update(1) and the action is done, even with a dt of
  // 0.
  auto* a = new CallFunc();
  a->fn_ = std::move(fn);
  return a;
}

void CallFunc::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  called_ = false;
}

void CallFunc::update(float) {
  if (called_ || target_ == nullptr) return;
  // Set before the call, so an update that re-enters from inside the function does not call it a
  // second time.
  called_ = true;
  // A copy: the function may stop this action or replace the node's actions.
  std::function<void()> fn = fn_;
  if (fn) fn();
}

Action* CallFunc::clone() const {
  return create(fn_);
}

// --- Sequence ----------------------------------------------------------------------------------

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) {
  // Null entries are skipped. The rest must be distinct heap objects that nobody else owns, since
  // each goes into its own unique_ptr.
  auto* s = new Sequence();
  for (FiniteTimeAction* a : actions) {
    if (a == nullptr) continue;
    s->duration_ += a->getDuration();
    s->actions_.emplace_back(a);
  }
  return s;
}

void Sequence::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  current_ = 0;
  // Later actions are started when their turn comes, so a move reads the position its predecessors
  // left behind.
  if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

// One step can run through several actions, each getting the time the one before did not use. With
// a 0.1 s delay and then a move, a dt of 0.15 gives the move a step of 0.05. An instant action
// passes on all it received. The sequence's own elapsed_ is advanced too, so that overshoot()
// works when it is nested.
void Sequence::step(float dt) {
  advance(&elapsed_, duration_, dt);
  float left = dt;
  while (current_ < actions_.size()) {
    FiniteTimeAction* a = actions_[current_].get();
    a->step(left);
    if (target_ == nullptr) return;  // stopped from inside a callback
    if (!a->isDone()) return;
    left = a->overshoot();
    if (++current_ < actions_.size()) actions_[current_]->startWithTarget(target_);
  }
}

bool Sequence::isDone() const {
  // Judged by position in the list, not by time, so rounding in the summed duration cannot cut off
  // the last action. An empty sequence is done once started.
  return started_ && current_ >= actions_.size();
}

void Sequence::stop() {
  // Clearing the targets of the children as well makes a nested sequence or repeat that is in the
  // middle of a step leave its loop.
  for (auto& a : actions_) a->stop();
  Action::stop();
}

Action* Sequence::clone() const {
  std::vector<FiniteTimeAction*> copies;
  // The cast is unchecked: clone() of a finite action must itself return a finite action.
  for (const auto& a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
  return create(std::move(copies));
}

// --- Repeat / RepeatForever --------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* inner, int times) {
  auto* r = new Repeat();
  r->inner_.reset(inner);
  // Without an inner action the count is 0, which keeps the loop in step() from touching the null
  // pointer.
  r->times_ = inner != nullptr ? std::max(0, times) : 0;
  r->duration_ = inner != nullptr ? inner->getDuration() * float(r->times_) : 0;
  return r;
}

void Repeat::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = 0;
  if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::step(float dt) {
  advance(&elapsed_, duration_, dt);
  float left = dt;
  // A long step may finish several rounds: with a 0.1 s inner action and at least three rounds, a
  // dt of 0.25 completes two and gives the third 0.05.
  while (done_ < times_) {
    inner_->step(left);
    if (target_ == nullptr) return;
    if (!inner_->isDone()) return;
    ++done_;
    left = inner_->overshoot();
    if (done_ < times_) inner_->startWithTarget(target_);
  }
}

void Repeat::stop() {
  if (inner_) inner_->stop();
  Action::stop();
}

Action* Repeat::clone() const {
  return create(inner_ ? static_cast<FiniteTimeAction*>(inner_->clone()) : nullptr, times_);
}

RepeatForever* RepeatForever::create(FiniteTimeAction* inner) {
  auto* r = new RepeatForever();
  r->inner_.reset(inner);
  return r;
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::step(float dt) {
  // With no inner action this does nothing and still never reports done.
  if (!inner_) return;
  float left = dt;
  // Bounded so an instant inner action runs once a tick instead of spinning.
  for (int round = 0; round < 64; ++round) {
    inner_->step(left);
    if (target_ == nullptr || !inner_->isDone()) return;
    left = inner_->overshoot();
    inner_->startWithTarget(target_);
    // The inner action is already restarted here, ready for the next tick. An instant one hands
    // back the full time each round, so its duration has to be tested as well.
    if (left <= 0 || inner_->getDuration() <= 0) return;
  }
}

void RepeatForever::stop() {
  if (inner_) inner_->stop();
  Action::stop();
}

Action* RepeatForever::clone() const {
  return create(inner_ ? static_cast<FiniteTimeAction*>(inner_->clone()) : nullptr);
}

}  // namespace tl::engine
