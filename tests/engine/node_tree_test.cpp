// Geometry, drawing order and tag lookup of the node tree.
#include "engine_fixture.h"

namespace tl::engine::test {
namespace {

// Checks where nodes end up and in which order they are drawn and found. The box cases feed one
// parameterised test with a size, anchor, scale and position, and give the rectangle that must
// come out. The remaining tests build small trees, mostly under the fixture's stage, and read them
// back through the child list, tag lookup or the director's draw list. Several of them tell
// otherwise equal nodes apart by tag or x position, so those numbers must stay distinct.
struct BoxCase {
  const char* name;
  Size size;
  Vec2 anchor;
  float sx, sy;
  Vec2 position;
  Rect expected;
};

// EngineTest supplies the engine set-up and WithParamInterface the case, so each case runs on its
// own fixture.
class BoundingBoxTest : public EngineTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoundingBoxTest, FollowsSizeAnchorScaleAndPosition) {
  const BoxCase& c = GetParam();
  Node* n = Node::create();
  n->setContentSize(c.size);
  n->setAnchorPoint(c.anchor);
  n->setScale(c.sx, c.sy);
  n->setPosition(c.position);
  // The origin is the position minus anchor times size times scale. For the per-axis case x is 0 -
  // 0.5 * 40 * 0.5 = -10, the width 40 * 0.5 = 20 and the height 20 * 3 = 60. With x mirrored the
  // box runs from 100 back to 60, and the result is still given with a positive width of 40 from
  // its left edge.
  Rect r = n->getBoundingBox();
  EXPECT_FLOAT_EQ(r.origin.x, c.expected.origin.x) << c.name;
  EXPECT_FLOAT_EQ(r.origin.y, c.expected.origin.y) << c.name;
  EXPECT_FLOAT_EQ(r.size.width, c.expected.size.width) << c.name;
  EXPECT_FLOAT_EQ(r.size.height, c.expected.size.height) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBoxTest,
    ::testing::Values(
        BoxCase{"corner anchor", {40, 20}, {0, 0}, 1, 1, {100, 50}, {100, 50, 40, 20}},
        BoxCase{"centre anchor", {40, 20}, {0.5f, 0.5f}, 1, 1, {100, 50}, {80, 40, 40, 20}},
        BoxCase{"top right anchor", {40, 20}, {1, 1}, 1, 1, {100, 50}, {60, 30, 40, 20}},
        BoxCase{"uniform scale about the anchor",
                {40, 20},
                {0.5f, 0.5f},
                2,
                2,
                {100, 50},
                {60, 30, 80, 40}},
        BoxCase{"per-axis scale", {40, 20}, {0.5f, 0}, 0.5f, 3, {0, 0}, {-10, 0, 20, 60}},
        BoxCase{"mirrored x", {40, 20}, {0, 0}, -1, 1, {100, 0}, {60, 0, 40, 20}}),
    [](const ::testing::TestParamInfo<BoxCase>& i) {
      std::string s = i.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "per-axis
      // scale" becomes per_axis_scale. Two cases must not end up with the same name. The cast is
      // needed because isalnum is undefined for negative char values.
      for (char& ch : s) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return s;
    });

TEST_F(EngineTest, WorldBoxComposesParentTransforms) {
  Node* parent = Node::create();
  parent->setPosition(100, 100);
  parent->setScale(2);
  Node* child = Node::create();
  child->setContentSize({10, 10});
  child->setAnchorPoint({0.5f, 0.5f});
  child->setPosition(5, 5);
  parent->addChild(child);
  // In the parent the child runs from 5 - 5 = 0 to 10. Doubled and moved by 100 it covers 100 to
  // 120 in the world.
  Rect w = child->getBoundingBoxInWorld();
  EXPECT_FLOAT_EQ(w.origin.x, 100);
  EXPECT_FLOAT_EQ(w.origin.y, 100);
  EXPECT_FLOAT_EQ(w.size.width, 20);
  // The child's own space starts at its lower left corner, not at its anchor: (110 - 100) / 2 = 5.
  Vec2 back = child->convertToNodeSpace({110, 110});
  EXPECT_FLOAT_EQ(back.x, 5);
  EXPECT_FLOAT_EQ(back.y, 5);
}

struct MeetCase {
  Rect a, b;
  bool meets;
};

// Edges belong to the rectangle, so a gap of zero still meets, while 10.01 against an edge at 10
// does not.
TEST(RectMeet, OverlapOrSharedEdgeMeetsStrictSeparationDoesNot) {
  const MeetCase cases[] = {
      {{0, 0, 10, 10}, {5, 5, 10, 10}, true},      // overlap
      {{0, 0, 10, 10}, {10, 0, 10, 10}, true},     // touching right edge
      {{0, 0, 10, 10}, {0, 10, 10, 10}, true},     // touching top edge
      {{0, 0, 10, 10}, {10, 10, 5, 5}, true},      // touching corner
      {{0, 0, 10, 10}, {10.01f, 0, 5, 5}, false},  // strictly right
      {{0, 0, 10, 10}, {-6, 0, 5, 5}, false},      // strictly left
      {{0, 0, 10, 10}, {0, 10.5f, 5, 5}, false},   // strictly above
      {{0, 0, 10, 10}, {0, -5.5f, 5, 5}, false},   // strictly below
      {{0, 0, 10, 10}, {2, 2, 1, 1}, true},        // inside
  };
  for (const MeetCase& c : cases) {
    EXPECT_EQ(c.a.intersectsRect(c.b), c.meets)
        << "a=(" << c.a.origin.x << "," << c.a.origin.y << ") b=(" << c.b.origin.x << ","
        << c.b.origin.y << ")";
    // Asked the other way round as well, which turns the "inside" row into a rectangle that
    // surrounds the other.
    EXPECT_EQ(c.b.intersectsRect(c.a), c.meets) << "symmetric";
  }
}

TEST_F(EngineTest, ChildrenDrawByZThenInsertionWithNegativeZBeforeParent) {
  Node* root = stage();
  Sprite* parent = Sprite::create("image/a.png");
  root->addChild(parent);
  Sprite* late = Sprite::create("image/b.png");
  Sprite* early = Sprite::create("image/b.png");
  Sprite* behind = Sprite::create("image/b.png");
  Sprite* top = Sprite::create("image/b.png");
  // early and late share z 1, so only the order of insertion separates them.
  parent->addChild(early, 1, 11);
  parent->addChild(late, 1, 12);
  parent->addChild(behind, -1, 13);
  parent->addChild(top, 5, 14);
  // The x positions rise in the expected drawing order, so comparing the items' left edges shows
  // the order although all four use the same image.
  behind->setPosition(1, 0);
  early->setPosition(2, 0);
  late->setPosition(3, 0);
  top->setPosition(4, 0);

  std::vector<int> tags;
  for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
  EXPECT_EQ(tags, (std::vector<int>{13, 11, 12, 14}));

  const DrawList& list = director()->buildDrawList();
  // Four children and their parent; the stage adds no item of its own. The check is fatal because
  // the lines below index up to 4.
  ASSERT_EQ(list.items.size(), 5u);
  // behind (-1), the parent itself, then 1, 1, 5 in insertion order.
  std::vector<float> xs;
  for (const DrawItem& it : list.items) xs.push_back(it.dest.origin.x);
  Rect p = parent->getBoundingBoxInWorld();
  EXPECT_FLOAT_EQ(xs[1], p.origin.x) << "the parent draws after its negative-z child";
  EXPECT_LT(xs[0], xs[2]);
  EXPECT_LT(xs[2], xs[3]);
  EXPECT_LT(xs[3], xs[4]);

  // z 9 moves early past top at 5, so tag 11 goes from second place to last.
  early->setLocalZOrder(9);
  tags.clear();
  for (Node* c : parent->getChildren()) tags.push_back(c->getTag());
  EXPECT_EQ(tags, (std::vector<int>{13, 12, 14, 11})) << "z change re-sorts";
}

TEST_F(EngineTest, GetChildByTagFindsTheFirstInDrawingOrder) {
  Node* root = stage();
  Node* front = Node::create();
  Node* back = Node::create();
  // The node at z 5 is added first, so a lookup by insertion order would return the wrong one.
  root->addChild(front, 5, 7);
  root->addChild(back, 1, 7);
  EXPECT_EQ(root->getChildByTag(7), back);
  EXPECT_EQ(root->getChildByTag(99), nullptr);
  // Removes just the first match, so the other node with tag 7 can be found afterwards.
  root->removeChildByTag(7);
  EXPECT_EQ(root->getChildByTag(7), front);
  root->removeChildByTag(99);  // absent: nothing happens
  EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(EngineTest, CleanupStopsActionsAndTimersOfTheWholeSubtree) {
  // Without cleanup the child stops running, but its action and timer stay registered and could go
  // on if the subtree were added again.
  for (bool cleanup : {true, false}) {
    Node* root = stage();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    root->addChild(parent);
    child->runAction(RepeatForever::create(MoveBy::create(1, {10, 0})));
    child->schedule([](float) {}, 0.5f, "t");
    // The removed nodes live until the tick below, so the child may still be asked about its state
    // here.
    parent->removeFromParentAndCleanup(cleanup);
    EXPECT_FALSE(child->isRunning());
    EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0 : 1) << "cleanup=" << cleanup;
    EXPECT_EQ(child->isScheduled("t"), !cleanup) << "cleanup=" << cleanup;
    tick();  // frees the removed subtree either way
  }
}

TEST_F(EngineTest, InvisibleAndEmptySpritesDrawNothing) {
  Node* root = stage();
  Sprite* hidden = Sprite::create("image/a.png");
  hidden->setVisible(false);
  hidden->addChild(Sprite::create("image/b.png"));
  root->addChild(hidden);
  // A sprite whose image is missing is still a node that can be added; it just gives no draw item.
  root->addChild(Sprite::create("image/missing.png"));
  EXPECT_TRUE(director()->buildDrawList().items.empty());
}

TEST_F(EngineTest, DrawListCarriesColourTimesOpacityAndHashesDeterministically) {
  Node* root = stage();
  Node* holder = Node::create();
  holder->setOpacity(128);
  Sprite* s = Sprite::create("image/a.png");
  s->setColor(Color3B::red());
  s->setOpacity(128);
  s->setPosition(100, 100);
  holder->addChild(s);
  root->addChild(holder);
  root->addChild(Label::createWithSystemFont("HI", "Gurmukhi MN", 20));
  const DrawList& list = director()->buildDrawList();
  ASSERT_EQ(list.items.size(), 2u);
  EXPECT_EQ(list.items[0].color.r, 255);
  EXPECT_EQ(list.items[0].color.g, 0);
  // The opacities multiply down the tree: 128 * 128 / 255 is about 64.25, which is stored as 64.
  EXPECT_EQ(list.items[0].color.a, 64);
  EXPECT_EQ(list.items[0].dest.origin.x, 80);
  EXPECT_EQ(list.items[1].kind, DrawItem::Kind::Text);
  EXPECT_EQ(list.items[1].text, "HI");
  // Kept as a number, because the list is built again before the hashes are compared.
  uint64_t h1 = list.hash();
  EXPECT_EQ(director()->buildDrawList().hash(), h1) << "same frame, same hash";
  s->setPositionX(101);
  EXPECT_NE(director()->buildDrawList().hash(), h1) << "a moved sprite changes the hash";
}

}  // namespace
}  // namespace tl::engine::test
