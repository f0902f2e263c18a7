// Engine time: timers counted in ticks and actions stepped by the frame interval.
#include "engine_fixture.h"

namespace tl::engine::test {
namespace {

// One timer as asked for and as expected: the interval in seconds, the number of ticks between two
// calls, and the seconds the callback is told have passed. With 60 ticks to a second, 0.5 s is 30
// ticks.
struct TimerCase {
  float interval;
  int everyTicks;
  float elapsed;
};

TEST_F(EngineTest, TimersFireOnWholeTicksWithTheElapsedSecondsAndNoDrift) {
  // The first two intervals are shorter than a tick, so both timers fire on every tick and report
  // the tick's 1/60 s, not the 0.001 s asked for.
  const TimerCase cases[] = {
      {0, 1, 1.0f / 60}, {0.001f, 1, 1.0f / 60}, {0.5f, 30, 0.5f}, {1.0f, 60, 1.0f}};
  for (const TimerCase& c : cases) {
    Node* n = Node::create();
    stage()->addChild(n);
    std::vector<uint64_t> at;
    std::vector<float> got;
    n->schedule(
        [&](float dt) {
          at.push_back(director()->getTotalFrames());
          got.push_back(dt);
        },
        c.interval, "t");
    uint64_t start = director()->getTotalFrames();
    tick(c.everyTicks * 100);
    ASSERT_EQ(at.size(), 100u) << "interval " << c.interval;
    for (size_t i = 0; i < at.size(); ++i) {
      // Each call is measured from the start, not from the call before it, so a small error per
      // call would add up and show. At 0.5 s the hundredth call must come exactly 3000 ticks in.
      EXPECT_EQ(at[i] - start, (i + 1) * uint64_t(c.everyTicks)) << "interval " << c.interval;
      EXPECT_NEAR(got[i], c.elapsed, 1e-6) << "interval " << c.interval;
    }
    // The callback holds references to this round's vectors, so its timer must be gone before they
    // go out of scope.
    n->removeFromParent();
  }
}

TEST_F(EngineTest, TimersAndActionsRunOnlyOnTheStage) {
  int offCalls = 0, onCalls = 0;
  Counted* off = Counted::create();  // never added: freed at the end of the tick
  off->schedule([&offCalls](float) { ++offCalls; }, 0, "t");
  off->runAction(CallFunc::create([&offCalls] { ++offCalls; }));
  Node* on = Node::create();
  on->schedule([&onCalls](float) { ++onCalls; }, 0, "t");
  on->runAction(MoveBy::create(1, {60, 0}));
  stage()->addChild(on);
  tick(30);
  EXPECT_EQ(offCalls, 0);
  // Neither the timer nor the action, both still pending, may keep the unowned node alive.
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(onCalls, 30);
  EXPECT_NEAR(on->getPositionX(), 30, 1e-3);
  // Passing false keeps the timer and the half-finished move. The move covers 60 units in 60
  // ticks, so 30 ticks before the removal and 30 after it must end at exactly 60.
  on->removeFromParentAndCleanup(false);
  stage()->addChild(on);  // back on the stage in the same tick: carries on where it was
  tick(30);
  EXPECT_EQ(onCalls, 60);
  EXPECT_FLOAT_EQ(on->getPositionX(), 60);
}

// Four rounds of two frames at 0.35 s make 2.8 s. A frame lasts 21 ticks, a round 42, and the
// whole run 168.
TEST_F(EngineTest, RepeatedAnimationThenCallbackEndsAtTwoPointEightSeconds) {
  writePng(assetDir_ + "/image/f1.png", 30, 30);
  writePng(assetDir_ + "/image/f2.png", 50, 40);
  Sprite* s = Sprite::create("image/a.png");
  stage()->addChild(s);
  uint64_t calledAt = 0;
  s->runAction(
      Sequence::create({Repeat::create(Animate::create({"image/f1.png", "image/f2.png"}, 0.35f), 4),
                        CallFunc::create([&] { calledAt = director()->getTotalFrames(); })}));
  EXPECT_EQ(s->getImagePath(), "image/f1.png") << "the first frame shows at once";
  EXPECT_EQ(s->getContentSize(), Size(30, 30));
  tick(21);
  EXPECT_EQ(s->getImagePath(), "image/f2.png") << "second frame at 0.35 s";
  EXPECT_EQ(s->getContentSize(), Size(50, 40)) << "size follows the frame";
  tick(21);
  EXPECT_EQ(s->getImagePath(), "image/f1.png") << "second round at 0.7 s";
  // 42 ticks have already passed, so this stops at tick 167, one short of the end.
  tick(167 - 42);
  EXPECT_EQ(calledAt, 0u) << "not yet at 167 ticks";
  tick();
  EXPECT_EQ(calledAt, 168u) << "2.8 s = 168 ticks";
  EXPECT_EQ(s->getNumberOfRunningActions(), 0);
}

TEST_F(EngineTest, MovesReachTheirTargetExactly) {
  Node* by = Node::create();
  Node* to = Node::create();
  by->setPosition(10, 10);
  to->setPosition(10, 10);
  stage()->addChild(by);
  stage()->addChild(to);
  by->runAction(MoveBy::create(0.5f, {-100, 50}));
  to->runAction(MoveTo::create(0.5f, {300, 200}));
  tick(15);
  // Halfway through 30 ticks: 10 - 100 / 2 is -40 for the relative move, and 10 + (300 - 10) / 2
  // is 155 for the absolute one.
  EXPECT_NEAR(by->getPositionX(), -40, 1e-3);
  EXPECT_NEAR(to->getPositionX(), 155, 1e-3);
  tick(15);
  EXPECT_EQ(by->getPosition(), Vec2(-90, 60));
  EXPECT_EQ(to->getPosition(), Vec2(300, 200));
  tick(5);
  EXPECT_EQ(by->getPosition(), Vec2(-90, 60)) << "a finished move stays put";
}

TEST_F(EngineTest, RepeatForeverKeepsGoingUntilStopped) {
  Node* n = Node::create();
  stage()->addChild(n);
  int calls = 0;
  n->runAction(RepeatForever::create(
      Sequence::create({DelayTime::create(0.5f), CallFunc::create([&calls] { ++calls; })})));
  // 600 ticks hold 20 delays of 30 ticks, so exactly 20 calls means that no time is lost between
  // rounds.
  tick(60 * 10);
  EXPECT_EQ(calls, 20);
  n->stopAllActions();
  tick(60);
  EXPECT_EQ(calls, 20);
}

TEST_F(EngineTest, SecondScheduleWithTheSameKeyReplacesTheFirst) {
  Node* n = Node::create();
  stage()->addChild(n);
  int first = 0, second = 0;
  n->schedule([&first](float) { ++first; }, 0, "k");
  n->schedule([&second](float) { ++second; }, 0, "k");
  tick(3);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 3);
}

}  // namespace
}  // namespace tl::engine::test
