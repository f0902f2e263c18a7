// Every random choice of the world takes its draws in a fixed order, including draws whose value
// a stage rule then overrides: a replay with the same seed must give the same course.
#include <cstdlib>
#include <deque>
#include <string>

#include "record/player_record.h"
#include "game_fixture.h"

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

class DrawOrderTest : public GameTest, public ::testing::WithParamInterface<int> {
 protected:
  std::string faults;
  void Expect(bool ok, const std::string& what, int round) {
    if (!ok && faults.size() < 400) faults += "round " + std::to_string(round) + ": " + what + "\n";
  }
};

TEST_P(DrawOrderTest, GeneratorsConsumeTheirDrawsInOrder) {
  const int s = GetParam();
  g_iStageNumber = s;
  Launch();
  Begin();
  const float H = 640;
  Draws model(kReplaySeed);

  for (int round = 0; round < 300; ++round) {
    game->RemoveAllObjects();  // every slot empty: each generator builds
    shellRowIndex = 0;

    game->GenerateEnemy();
    long k = model.r(100);
    if (s == 1) k = 35;
    if (s == 2) k = model.r(80);
    if (s == 3) k = 99;
    const int kind = k < 40 ? kTagShrimp : k < 80 ? kTagBlowfish : kTagOctopus;
    const long lane = model.r(5) - 2;
    engine::Node* special = game->getChildByTag(kind);
    Expect(special != nullptr, "special kind " + std::to_string(kind), round);
    if (special) {
      Expect(special->getPositionY() == H / 2 + special->getContentSize().height * lane,
             "special lane", round);
    }

    game->GenerateCoin();
    const long coinLane = model.r(5) - 2;
    engine::Node* coin = game->getChildByTag(kTagCoin);
    Expect(coin && coin->getPositionY() == H / 2 + coin->getContentSize().height * coinLane,
           "coin lane", round);

    game->GenerateShell();
    Expect(shellRowY == H / 2 + (model.r(5) * 50 - 100), "shell row height", round);

    game->GenerateBarrier();
    long p = model.r(5);
    if (s <= 3) p = 4;
    if (p == 4) {
      Expect(game->getChildByTag(kTagTree) != nullptr, "tree", round);
    } else {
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
      Expect(unit && unit->getImagePath() == image, std::string("shark unit ") + image, round);
      if (unit) {
        const float h = unit->getContentSize().height;
        const float ys[] = {H - h / 2 + 15, (H + H) / 3, H / 2, H / 3};
        Expect(unit->getPositionY() == ys[p], "shark unit height", round);
        Expect((unit->getScale() > 1.7f) == enlarged, "enlarged", round);
      }
      Expect((game->getChildByTag(kTagSharkCompanion) != nullptr) == escorted, "escort", round);
    }

    game->GenerateBarrier3();
    if (s >= 15) {
      const long position = model.r(4);
      engine::Node* shark = game->getChildByTag(kTagBarrierShark);
      if (shark) {
        const float h = shark->getContentSize().height;
        const float ys[] = {H - h / 2 - 50, (H + H) / 3 - 50, H / 2 - 50, H / 3 - 50};
        Expect(shark->getPositionY() == ys[position], "barrier shark height", round);
      } else {
        Expect(false, "barrier shark", round);
      }
      if (s >= 20) {
        const long jellyPosition = model.r(4);
        engine::Node* jelly = game->getChildByTag(kTagJellyfish);
        Expect(jelly && jelly->getPositionY() == (jellyPosition < 2 ? H : 100), "jellyfish", round);
      }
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
