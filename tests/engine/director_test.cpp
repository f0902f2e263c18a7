// Scenes: first scene, replacement with and without a slide, timing, input during a slide.
#include "engine_fixture.h"

namespace tl::engine::test {
namespace {

using Events = std::vector<std::string>;

// In the event log + is a scene entering, - leaving and ~ being destroyed. A tick is 1/60 s, so a
// slide of 0.3 s takes 18 ticks after the one that brings the new scene in.
TEST_F(EngineTest, SlideEntersTheNewSceneFirstAndDestroysTheOldAfterPointThreeSeconds) {
  Events& ev = events_;
  director()->runWithScene(ProbeScene::create("A", &ev));
  ProbeScene* b = ProbeScene::create("B", &ev);
  director()->replaceScene(b, Transition::slideInFromRight(0.3f));
  EXPECT_EQ(ev, (Events{"A+"})) << "nothing changes before the tick ends";
  tick();
  EXPECT_EQ(ev, (Events{"A+", "B+"}));
  EXPECT_TRUE(director()->isInTransition());
  tick(17);
  EXPECT_EQ(ev, (Events{"A+", "B+"})) << "0.283 s in: still sliding";
  tick();
  EXPECT_EQ(ev, (Events{"A+", "B+", "A-", "A~"})) << "at 0.3 s the old scene leaves and goes";
  EXPECT_EQ(director()->getRunningScene(), b);
  EXPECT_FALSE(director()->isInTransition());
}

// Without a slide the old scene leaves before the new one enters, the reverse of the order in a
// slide; in both it is destroyed last.
TEST_F(EngineTest, ReplaceWithoutTransitionSwapsAtTheEndOfTheTick) {
  Events& ev = events_;
  director()->runWithScene(ProbeScene::create("A", &ev));
  director()->replaceScene(ProbeScene::create("B", &ev));
  tick();
  EXPECT_EQ(ev, (Events{"A+", "A-", "B+", "A~"}));
}

TEST_F(EngineTest, BothScenesRunTheirTimersDuringTheSlideAndInputIsDropped) {
  Events& ev = events_;
  Scene* a = ProbeScene::create("A", &ev);
  director()->runWithScene(a);
  int aTicks = 0, bTicks = 0;
  a->schedule([&aTicks](float) { ++aTicks; }, 0, "a");
  Scene* b = ProbeScene::create("B", &ev);
  b->schedule([&bTicks](float) { ++bTicks; }, 0, "b");
  int touches = 0;
  TouchListener l;
  l.onTouchBegan = [&touches](Touch*) {
    ++touches;
    return true;
  };
  b->addTouchListener(l);
  director()->replaceScene(b, Transition::slideInFromLeft(0.3f));
  // The swap happens at the end of this tick: a's timer has already run once, b's has not. The 17
  // ticks below then make 18 and 17.
  tick();
  director()->pushTouchBegan(0, {10, 10});
  tick(17);
  EXPECT_EQ(aTicks, 18) << "the old scene keeps ticking until it leaves";
  EXPECT_EQ(bTicks, 17) << "the new scene ticks from the frame after it entered";
  EXPECT_EQ(touches, 0) << "input during the slide is dropped, not delayed";
  // The slide ends on the first of these three ticks, so a touch that had been queued rather than
  // dropped would show up here.
  tick(3);
  EXPECT_EQ(touches, 0);
  director()->pushTouchBegan(0, {10, 10});
  tick();
  EXPECT_EQ(touches, 1);
}

// The timer that asks for the replacement belongs to the scene being replaced, so that scene must
// outlive its own callback. Both kinds of change are tried, and the child shows that the old
// scene's nodes go with it.
TEST_F(EngineTest, SceneReplacedFromItsOwnScheduledUpdateIsSafe) {
  for (bool slide : {false, true}) {
    Events& ev = events_;
    ev.clear();
    Scene* a = ProbeScene::create("A", &ev);
    director()->runWithScene(a);
    Counted* child = Counted::create();
    a->addChild(child);
    a->schedule(
        [&ev, slide](float) {
          auto* d = Director::getInstance();
          // Tag 5 marks the replacement. Once it runs, or while a slide is under way, a further
          // call of the timer asks for nothing.
          if (d->isInTransition() || d->getRunningScene()->getTag() == 5) return;
          Scene* next = ProbeScene::create("B", &ev);
          next->setTag(5);
          d->replaceScene(next, slide ? Transition::slideInFromRight(0.3f) : Transition::none());
        },
        0.5f, "leave");
    // 30 ticks reach the timer's 0.5 s; the other 20 cover the 18 of a slide. Either way the
    // destruction of A is the last event.
    tick(30 + 20);
    EXPECT_EQ(ev.back(), "A~") << "slide=" << slide;
    EXPECT_EQ(Counted::alive, 0);
    director()->reset();
  }
}

// The slide in progress is cut short, not played out: on the next tick A leaves and C enters at
// once. B is then the old scene of the second slide and lives until that ends, 18 ticks later.
TEST_F(EngineTest, ReplaceDuringASlideFinishesTheCurrentOneFirst) {
  Events& ev = events_;
  director()->runWithScene(ProbeScene::create("A", &ev));
  director()->replaceScene(ProbeScene::create("B", &ev), Transition::slideInFromRight(0.3f));
  tick(5);
  Scene* c = ProbeScene::create("C", &ev);
  director()->replaceScene(c, Transition::slideInFromRight(0.3f));
  tick();
  EXPECT_EQ(ev, (Events{"A+", "B+", "A-", "C+", "A~"}));
  tick(18);
  EXPECT_EQ(director()->getRunningScene(), c);
  EXPECT_EQ(ev.back(), "B~");
}

TEST_F(EngineTest, SlideDrawsTheOldSceneThenTheNewOneOffset) {
  auto sceneWith = [](const char* image) {
    Scene* s = Scene::create();
    Sprite* sprite = Sprite::create(image);
    sprite->setPosition(100, 100);
    s->addChild(sprite);
    return s;
  };
  // The second round slides away from the scene the first one brought in, so oldX is read afresh
  // in each round.
  director()->runWithScene(sceneWith("image/a.png"));
  for (auto [tr, sign] : {std::pair{Transition::slideInFromRight(0.3f), 1.0f},
                          std::pair{Transition::slideInFromLeft(0.3f), -1.0f}}) {
    float oldX = director()->buildDrawList().items.at(0).dest.origin.x;
    director()->replaceScene(sceneWith("image/b.png"), tr);
    tick();   // entered, not yet moved
    tick(9);  // half way
    const DrawList& list = director()->buildDrawList();
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_FLOAT_EQ(list.items[0].dest.origin.x, oldX) << "the old scene stays put, drawn first";
    // b.png is 10 wide and centred on x = 100, so it rests at 95. After 9 of 18 ticks it is still
    // half of 1024 away: 607 coming from the right, -417 from the left.
    EXPECT_NEAR(list.items[1].dest.origin.x, 95 + sign * 512, 1e-3) << "half the width away";
    tick(9);
    ASSERT_EQ(director()->buildDrawList().items.size(), 1u);
    EXPECT_FLOAT_EQ(director()->buildDrawList().items[0].dest.origin.x, 95);
  }
}

TEST_F(EngineTest, StoppedLoopDoesNothingUntilRestarted) {
  Node* n = Node::create();
  stage()->addChild(n);
  int calls = 0;
  n->schedule([&calls](float) { ++calls; }, 0, "t");
  // Ticks made while stopped count neither as frames nor as time: after 10 stopped and 2 running
  // ones the engine time is 2/60 s, not 12/60.
  director()->stopAnimation();
  tick(10);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(director()->getTotalFrames(), 0u);
  director()->startAnimation();
  tick(2);
  EXPECT_EQ(calls, 2);
  EXPECT_DOUBLE_EQ(director()->getEngineTime(), 2.0 / 60.0);
}

TEST_F(EngineTest, WinSizeIsTheDesignSizeWhateverTheWindow) {
  auto view = std::make_unique<View>("Tidelark");
  // 1920 x 1080 has other proportions than 1024 x 640, so a size taken from the window, or an
  // origin shifted for bars, would show.
  view->setFrameSize(1920, 1080);
  view->setDesignResolutionSize(1024, 640, ResolutionPolicy::ExactFit);
  director()->setView(std::move(view));
  EXPECT_EQ(director()->getWinSize(), Size(1024, 640));
  EXPECT_EQ(director()->getVisibleSize(), Size(1024, 640));
  EXPECT_EQ(director()->getVisibleOrigin(), Vec2(0, 0));
  director()->end();
  EXPECT_TRUE(director()->isEnded());
}

}  // namespace
}  // namespace tl::engine::test
