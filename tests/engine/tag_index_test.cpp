// The tag index against a model: random adds, removals, z and tag changes, removals from inside
// callbacks. The first child with a tag must always be what a walk of the drawing order finds.
#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

#include "engine_fixture.h"

namespace tl::engine::test {
namespace {

/// A node that runs a hook as it leaves the stage, before its own exit.
class ExitHook : public Node {
 public:
  static ExitHook* create() { return makeNode(new ExitHook()); }
  std::function<void()> hook;
  void onExit() override {
    std::function<void()> h;
    h.swap(hook);  // once: a hook may remove this node again
    if (h) h();
    Node::onExit();
  }

 protected:
  ExitHook() = default;
};

constexpr int kTags[] = {Node::kInvalidTag, 1, 2, 3, 4};
constexpr int kAbsentTag = 99;

/// The children as the test believes them to be: z, tag and the order they were added in.
struct ModelChild {
  Node* node;
  int z;
  int tag;
  long added;
};

class TagIndexModel : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    parent_ = Node::create();
    stage()->addChild(parent_);
  }

  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  ModelChild* at(Node* n) {
    for (ModelChild& c : model_) {
      if (c.node == n) return &c;
    }
    return nullptr;
  }
  Node* randomChild() {
    return model_.empty() ? nullptr : model_[size_t(pick(0, int(model_.size()) - 1))].node;
  }
  std::vector<ModelChild> modelInDrawingOrder() const {
    std::vector<ModelChild> sorted = model_;
    std::sort(sorted.begin(), sorted.end(), [](const ModelChild& a, const ModelChild& b) {
      return a.z != b.z ? a.z < b.z : a.added < b.added;
    });
    return sorted;
  }
  Node* modelFirst(int tag) const {
    for (const ModelChild& c : modelInDrawingOrder()) {
      if (c.tag == tag) return c.node;
    }
    return nullptr;
  }

  Node* add() {
    ExitHook* n = ExitHook::create();
    int z = pick(-2, 3), tag = kTags[pick(0, 4)];
    parent_->addChild(n, z, tag);
    model_.push_back({n, z, tag, ++added_});
    return n;
  }
  void remove(Node* n) {
    if (n == nullptr || at(n) == nullptr) return;
    parent_->removeChild(n);
    // Hooks run inside removeChild may have changed the model, even removed n: look again.
    auto it = std::find_if(model_.begin(), model_.end(),
                           [n](const ModelChild& c) { return c.node == n; });
    if (it != model_.end()) model_.erase(it);
  }
  void removeByTag(int tag) { remove(modelFirst(tag)); }
  void setZ(Node* n, int z) {
    if (n == nullptr) return;
    n->setLocalZOrder(z);
    at(n)->z = z;
  }
  void setTag(Node* n, int tag) {
    if (n == nullptr) return;
    n->setTag(tag);
    at(n)->tag = tag;
  }
  /// A child that, as it leaves, removes a sibling and adds a new child.
  void armExitHook(Node* n) {
    if (n == nullptr) return;
    static_cast<ExitHook*>(n)->hook = [this, n] {
      Node* sibling = randomChild();
      if (sibling != n) remove(sibling);
      add();
    };
  }
  /// A timer of one child that removes another child and then itself during the next tick.
  void removeFromTimer() {
    Node* n = randomChild();
    Node* other = randomChild();
    if (n == nullptr) return;
    n->schedule(
        [this, n, other](float) {
          if (other != n) remove(other);
          remove(n);
        },
        0, "remove");
    tick();
  }

  void step() {
    switch (pick(0, 9)) {
      case 0:
      case 1:
      case 2:
        add();
        break;
      case 3:
        remove(randomChild());
        break;
      case 4:
        removeByTag(kTags[pick(0, 4)]);
        break;
      case 5:
        setZ(randomChild(), pick(-2, 3));
        break;
      case 6:
        setTag(randomChild(), kTags[pick(0, 4)]);
        break;
      case 7:
        armExitHook(randomChild());
        break;
      case 8:
        removeFromTimer();
        break;
      default:
        tick();
        break;
    }
  }

  /// The tree agrees with the model and every lookup with a walk of the drawing order.
  void expectAgreement(int seed, int stepNo) {
    std::vector<Node*> expected;
    for (const ModelChild& c : modelInDrawingOrder()) expected.push_back(c.node);
    ASSERT_EQ(parent_->getChildren(), expected) << "seed " << seed << " step " << stepNo;
    std::vector<int> tags(std::begin(kTags), std::end(kTags));
    tags.push_back(kAbsentTag);
    for (int tag : tags) {
      Node* walked = nullptr;
      for (Node* c : parent_->getChildren()) {
        if (c->getTag() == tag) {
          walked = c;
          break;
        }
      }
      ASSERT_EQ(parent_->getChildByTag(tag), walked)
          << "tag " << tag << ", seed " << seed << " step " << stepNo;
      ASSERT_EQ(walked, modelFirst(tag)) << "tag " << tag << ", seed " << seed;
    }
  }

  Node* parent_ = nullptr;
  std::mt19937 rng_;
  std::vector<ModelChild> model_;
  long added_ = 0;
};

TEST_F(TagIndexModel, FirstChildWithATagMatchesAWalkUnderRandomChanges) {
  for (int seed = 1; seed <= 6; ++seed) {
    rng_.seed(uint32_t(seed));
    for (const ModelChild& c : model_) static_cast<ExitHook*>(c.node)->hook = nullptr;
    parent_->removeAllChildren();
    model_.clear();
    for (int i = 0; i < 1500; ++i) {
      step();
      expectAgreement(seed, i);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(EngineTest, ChildrenKeepTheirOrderWhenAChildMovesAndComesBack) {
  Node* root = stage();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  root->addChild(a, 1, 5);
  root->addChild(b, 1, 5);
  root->addChild(c, 1, 6);
  // Same z again: no move, the oldest child with the tag stays first.
  a->setLocalZOrder(1);
  EXPECT_EQ(root->getChildByTag(5), a);
  // Re-added, a child counts as the newest.
  root->removeChild(a, false);
  root->addChild(a, 1, 5);
  EXPECT_EQ(root->getChildByTag(5), b);
  EXPECT_EQ(root->getChildren(), (std::vector<Node*>{b, c, a}));
  // A tag changed in place moves the child to the other tag's run.
  b->setTag(6);
  EXPECT_EQ(root->getChildByTag(6), b);
  EXPECT_EQ(root->getChildByTag(5), a);
  tick();
}

}  // namespace
}  // namespace tl::engine::test

namespace tl::engine::test {
namespace {

// Many tags through a small table: collisions, growth and erasing from the middle of probe runs.
TEST(TagIndexTable, FindsEveryTagItHoldsAfterRandomAddsAndErases) {
  std::mt19937 rng(11);
  TagIndex index;
  std::vector<bool> held(4096, false);
  auto tagOf = [](int i) { return (i - 2048) * 7; };  // negative, zero and positive tags
  Node* marker = reinterpret_cast<Node*>(&held);      // never followed
  for (int round = 0; round < 20000; ++round) {
    int i = std::uniform_int_distribution<int>(0, round < 10000 ? 4095 : 300)(rng);
    if (held[size_t(i)]) {
      index.erase(tagOf(i));
    } else {
      index.findOrAdd(tagOf(i)).first = marker;
    }
    held[size_t(i)] = !held[size_t(i)];
    if (round % 97 != 0) continue;
    size_t count = 0;
    for (int j = 0; j < 4096; ++j) {
      const TagIndex::Run* run = index.find(tagOf(j));
      ASSERT_EQ(run != nullptr, bool(held[size_t(j)])) << "tag " << tagOf(j) << " round " << round;
      if (run != nullptr) {
        EXPECT_EQ(run->first, marker);
        ++count;
      }
    }
    ASSERT_EQ(index.size(), count);
  }
}

}  // namespace
}  // namespace tl::engine::test
