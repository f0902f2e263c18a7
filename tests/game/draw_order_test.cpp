// Every random choice of the world takes its draws in a fixed order, including draws whose value
// a stage rule then overrides: a replay with the same seed must give the same course.
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "record/player_record.h"

namespace tl::test {
namespace {

constexpr long kReplaySeed = 77001;

// The generator's draws, taken in advance from the same seed.
class Draws {
 public:
  explicit Draws(long seed) {
    srand48(seed);
    for (int i = 0; i < 20000; ++i) raw_.push_back(lrand48());
    srand48(seed);
  }
  long r(long n) {
    const long v = raw_.front() % n;
    raw_.pop_front();
    return v;
  }

 private:
  std::deque<long> raw_;
};

// Heights on the 1024 x 640 screen, worked out by hand from the pictures' sizes
// (assets/SIZES.md), indexed by the draw that picks them.
// Special enemies and coins: lanes 320 + h x (r(5) - 2); shrimp 64, blowfish 90, octopus 100 high,
// a coin 48.
const std::map<int, std::vector<float>> kLanes = {
    {kTagShrimp, {192, 256, 320, 384, 448}},
    {kTagBlowfish, {140, 230, 320, 410, 500}},
    {kTagOctopus, {120, 220, 320, 420, 520}},
};
const float kCoinLanes[] = {224, 272, 320, 368, 416};
const float kShellRows[] = {220, 270, 320, 370, 420};  // 320 + r(5) x 50 - 100
// Shark units by position: the top is 640 - h/2 + 15 (a shark or urchin 110 high, a deep-sea
// fish 120); barrier sharks (110 high) sit 50 lower.
const std::map<std::string, std::vector<float>> kSharkUnitHeights = {
    {"image/shark1.png", {600, 426.67f, 320, 213.33f}},
    {"image/deepfish1.png", {595, 426.67f, 320, 213.33f}},
    {"image/seaurchin1.png", {600, 426.67f, 320, 213.33f}},
};
const float kBarrierSharkHeights[] = {535, 376.67f, 270, 163.33f};
const float kJellyfishHeights[] = {640, 640, 100, 100};  // hanging, hanging, rising, rising

bool Near(float a, float b) {
  return std::fabs(a - b) < 0.01f;
}

class DrawOrderTest : public GameTest, public ::testing::WithParamInterface<int> {
 public:
  std::string faults;
  int round = 0;
  void Expect(bool ok, const std::string& what) {
    if (!ok && faults.size() < 400) faults += "round " + std::to_string(round) + ": " + what + "\n";
  }

  // Each generator's draws as the rules take them, from the model's copy of the generator.
  void Special(Draws& model, int s) {
    long k = model.r(100);
    if (s == 1) k = 35;
    if (s == 2) k = model.r(80);
    if (s == 3) k = 99;
    const int kind = k < 40 ? kTagShrimp : k < 80 ? kTagBlowfish : kTagOctopus;
    const long lane = model.r(5);
    engine::Node* special = game->getChildByTag(kind);
    Expect(special != nullptr, "special kind " + std::to_string(kind));
    if (special) Expect(Near(special->getPositionY(), kLanes.at(kind)[lane]), "special lane");
  }

  void Coin(Draws& model, int) {
    const long lane = model.r(5);
    engine::Node* coin = game->getChildByTag(kTagCoin);
    Expect(coin && Near(coin->getPositionY(), kCoinLanes[lane]), "coin lane");
  }

  void Shell(Draws& model, int) { Expect(Near(shellRowY, kShellRows[model.r(5)]), "shell row"); }

  void Barrier(Draws& model, int s) {
    long p = model.r(5);
    if (s <= 3) p = 4;
    if (p == 4) return Expect(game->getChildByTag(kTagTree) != nullptr, "tree");
    const long q = model.r(3);
    const char* image = (q == 0 && s >= 6)    ? "image/shark1.png"
                        : (q == 1 && s >= 10) ? "image/deepfish1.png"
                                              : "image/seaurchin1.png";
    bool enlarged = false, escorted = false;
    if (model.r(100) < 3) {
      enlarged = s >= 18;
    } else {
      escorted = model.r(100) < 4 && s >= 12;
    }
    auto* unit = dynamic_cast<engine::Sprite*>(game->getChildByTag(kTagShark));
    Expect(unit && unit->getImagePath() == image, std::string("shark unit ") + image);
    if (unit) {
      Expect(Near(unit->getPositionY(), kSharkUnitHeights.at(image)[p]), "shark unit height");
      Expect((unit->getScale() > 1.7f) == enlarged, "enlarged");
    }
    Expect((game->getChildByTag(kTagSharkCompanion) != nullptr) == escorted, "escort");
  }

  void SecondBarrier(Draws& model, int s) {
    if (s < 15) return;
    engine::Node* shark = game->getChildByTag(kTagBarrierShark);
    const long position = model.r(4);
    Expect(shark && Near(shark->getPositionY(), kBarrierSharkHeights[position]), "barrier shark");
    if (s < 20) return;
    engine::Node* jelly = game->getChildByTag(kTagJellyfish);
    Expect(jelly && Near(jelly->getPositionY(), kJellyfishHeights[model.r(4)]), "jellyfish");
  }
};

// The generators in the frame's order, each with the draws it must take.
struct Step {
  void (SceneGame::*generate)();
  void (DrawOrderTest::*draws)(Draws&, int);
};
const Step kFrame[] = {
    {&SceneGame::GenerateEnemy, &DrawOrderTest::Special},
    {&SceneGame::GenerateCoin, &DrawOrderTest::Coin},
    {&SceneGame::GenerateShell, &DrawOrderTest::Shell},
    {&SceneGame::GenerateBarrier, &DrawOrderTest::Barrier},
    {&SceneGame::GenerateBarrier3, &DrawOrderTest::SecondBarrier},
};

TEST_P(DrawOrderTest, GeneratorsConsumeTheirDrawsInOrder) {
  const int s = GetParam();
  g_iStageNumber = s;
  Launch();
  Begin();
  Draws model(kReplaySeed);
  for (round = 0; round < 300; ++round) {
    game->RemoveAllObjects();  // every slot empty: each generator builds
    shellRowIndex = 0;
    for (const Step& step : kFrame) {
      SceneGame& scene = *game;
      DrawOrderTest& test = *this;
      (scene.*step.generate)();
      (test.*step.draws)(model, s);
    }
  }
  EXPECT_EQ(faults, "") << "stage " << s;
  EXPECT_EQ(lrand48(), model.r(1L << 31)) << "the game took more or fewer draws than the model";
}

INSTANTIATE_TEST_SUITE_P(Stages, DrawOrderTest, ::testing::Values(1, 2, 3, 4, 10, 12, 18, 20),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Stage" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace tl::test
