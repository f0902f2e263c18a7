// Ownership: orphans and removed nodes are freed at the end of the tick, never while in use.
#include "engine_fixture.h"

namespace tl::engine::test {
namespace {

// Uses the count of live Counted nodes to show when the engine frees a node that has no parent.
// Each test creates nodes, detaches or abandons some, often from inside a running callback, and
// compares the count before and after a tick. Raw pointers to removed nodes are used only until
// the tick that frees them. The last two tests cover a failed init and a director reset, which
// frees nodes without a tick.
TEST_F(EngineTest, NodeNeverAddedIsFreedAtTheEndOfTheTick) {
  stage();
  Counted::create();
  Counted* kept = Counted::create();
  stage()->addChild(kept);
  EXPECT_EQ(Counted::alive, 2);
  tick();
  EXPECT_EQ(Counted::alive, 1) << "the orphan goes, the adopted one stays";
  tick(3);
  EXPECT_EQ(Counted::alive, 1);
}

TEST_F(EngineTest, RemovedNodeIsDetachedAtOnceAndFreedAtTheEndOfTheTick) {
  Counted* a = Counted::create();
  Counted* b = Counted::create();
  a->addChild(Counted::create());
  stage()->addChild(a);
  stage()->addChild(b);
  tick();
  a->removeFromParent();
  EXPECT_EQ(a->getParent(), nullptr);
  EXPECT_FALSE(a->isRunning());
  // The three are a, its child and b.
  EXPECT_EQ(Counted::alive, 3) << "still alive until the tick ends";
  b->removeFromParentAndCleanup(false);
  stage()->addChild(b);  // re-adopted in the same tick: survives
  tick();
  EXPECT_EQ(Counted::alive, 1) << "a and its child freed; b re-added";
  // No node here was given a tag, so looking up the default tag finds the stage's first child,
  // which is b.
  EXPECT_EQ(stage()->getChildByTag(Node::kInvalidTag), b);
}

TEST_F(EngineTest, NodeRemovingItselfFromItsOwnCallFuncIsSafe) {
  Counted* n = Counted::create();
  stage()->addChild(n);
  int after = 0;
  n->runAction(
      Sequence::create({DelayTime::create(0.1f), CallFunc::create([n] { n->removeFromParent(); }),
                        CallFunc::create([&after] { ++after; })}));
  // A second action on the same node, stepped after the removal in the same tick.
  n->runAction(RepeatForever::create(MoveBy::create(0.5f, {1, 0})));
  // The 0.1 s delay is 6 ticks at 60 a second, so the removal happens in the last of them.
  tick(6);
  EXPECT_EQ(stage()->getChildrenCount(), 0u);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(after, 0) << "the rest of a stopped sequence does not run";
  tick(2);
}

TEST_F(EngineTest, ParentRemovedFromItsChildsScheduledUpdateIsSafe) {
  Counted* parent = Counted::create();
  Counted* child = Counted::create();
  parent->addChild(child);
  stage()->addChild(parent);
  int calls = 0;
  child->schedule(
      [&calls, parent](float) {
        ++calls;
        parent->removeFromParent();
      },
      0, "kill");
  // Adds 100, so a single wrong run would show clearly as 101.
  child->schedule([&calls](float) { calls += 100; }, 0, "later");
  tick();
  EXPECT_EQ(calls, 1) << "timers of a node removed in this tick do not run after it";
  EXPECT_EQ(Counted::alive, 0);
}

TEST_F(EngineTest, UnscheduleFromInsideItsOwnCallback) {
  Node* n = Node::create();
  stage()->addChild(n);
  int calls = 0;
  n->schedule(
      [&calls, n](float) {
        ++calls;
        n->unschedule("once");
      },
      0, "once");
  // An interval of 0 fires on each tick, so a timer that stayed would have counted 5.
  tick(5);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(n->isScheduled("once"));
}

TEST_F(EngineTest, StopAllActionsFromInsideARunningAction) {
  Node* n = Node::create();
  stage()->addChild(n);
  int calls = 0;
  n->runAction(RepeatForever::create(
      Sequence::create({DelayTime::create(1.0f / 60), CallFunc::create([&calls, n] {
                          ++calls;
                          n->stopAllActions();
                          // Started after the stop, so the new move must survive the end of the
                          // sequence that started it.
                          n->runAction(MoveBy::create(1, {60, 0}));
                        })})));
  // The first tick fires the callback, and the other 60 complete the one-second move of 60.
  tick(61);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
  EXPECT_EQ(n->getNumberOfRunningActions(), 0);
}

class RefusingNode : public Node {
 public:
  static RefusingNode* create() { return makeNode(new RefusingNode()); }
  bool init() override { return false; }
};

TEST_F(EngineTest, FactoryWhoseInitFailsReturnsNull) {
  EXPECT_EQ(RefusingNode::create(), nullptr);
  tick();  // nothing was pooled for it
}

TEST_F(EngineTest, DirectorResetFreesEverything) {
  Counted* a = Counted::create();
  stage()->addChild(a);
  // An orphan, so the reset has to free nodes outside the scene as well.
  Counted::create();
  director()->reset();
  // The scene it pointed to went with the reset.
  stage_ = nullptr;
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(director()->getRunningScene(), nullptr);
}

}  // namespace
}  // namespace tl::engine::test
