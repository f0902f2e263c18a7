/*
 * Merges mouse, touch and hold keys into a single engine touch with one id. press() and release()
 * are where the held state changes and the began, ended or cancelled event is pushed; the public
 * methods decide whether a source may reach them. A source that does not hold the finger is
 * ignored until the holder lets go.
 */
#include "input/finger.h"

#include "autoplay/autoplay.h"
#include "engine/core/director.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "script/scene_query.h"

namespace tl::input {

namespace {
constexpr int kFinger = 0;
}  // namespace

void Finger::playerTakesOver() {
  if (!autoplay_ || !autoplay_->isEnabled()) return;
  autoplay_->setEnabled(false);
  engine::log("autoplay off: the player took over");
}

void Finger::press(Source source, engine::Vec2 p) {
  // Autoplay is switched off before the new touch is recorded and pushed.
  playerTakesOver();
  down_ = true;
  source_ = source;
  lastPoint_ = p;
  engine::Director::getInstance()->pushTouchBegan(kFinger, p);
}

void Finger::release(engine::Vec2 p, bool cancelled) {
  down_ = false;
  // Also forgets the keys, so one still held down after lift() has no effect when it is let go
  // later.
  keysHolding_ = 0;
  lastPoint_ = p;
  auto* director = engine::Director::getInstance();
  if (cancelled)
    director->pushTouchCancelled(kFinger, p);
  else
    director->pushTouchEnded(kFinger, p);
}

void Finger::down(Source source, engine::Vec2 p) {
  if (!down_) press(source, p);  // a second finger or the mouse while a touch plays
}

void Finger::move(Source source, engine::Vec2 p) {
  if (!heldBy(source)) return;
  lastPoint_ = p;
  engine::Director::getInstance()->pushTouchMoved(kFinger, p);
}

void Finger::up(Source source, engine::Vec2 p, bool cancelled) {
  if (heldBy(source)) release(p, cancelled);
}

void Finger::pointer(Source source, Phase phase, engine::Vec2 p) {
  switch (phase) {
    case Phase::Down:
      down(source, p);
      break;
    case Phase::Move:
      move(source, p);
      break;
    case Phase::Up:
    case Phase::Cancel:
      up(source, p, phase == Phase::Cancel);
      break;
  }
}

void Finger::holdKey(bool down) {
  if (down) {
    if (!down_) press(Source::Keys, script::emptyCourseSpot());
    // Keys count only while they hold the finger, so one pressed during a touch is not counted.
    if (heldBy(Source::Keys)) ++keysHolding_;
    return;
  }
  // With Space and Up both down the count is 2; the first release makes it 1 and the second 0,
  // which lifts the finger.
  if (heldBy(Source::Keys) && --keysHolding_ <= 0) release(lastPoint_, false);
}

void Finger::backKey(bool down) {
  auto* director = engine::Director::getInstance();
  if (down) {
    playerTakesOver();
    director->pushKeyPressed(engine::KeyCode::Back);
  } else {
    director->pushKeyReleased(engine::KeyCode::Back);
  }
}

void Finger::lift() {
  if (down_) release(lastPoint_, false);
}

}  // namespace tl::input
