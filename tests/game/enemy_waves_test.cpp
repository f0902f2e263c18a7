// Which units each stage brings, where they enter, and how the slots are kept.
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "record/player_record.h"
#include "game_fixture.h"

namespace tl::test {
namespace {

struct StageCase {
  int stage;
  std::set<std::string> kinds;
};

void PrintTo(const StageCase& c, std::ostream* os) {
  *os << "stage " << c.stage;
}

std::string Join(const std::set<std::string>& s) {
  std::string out;
  for (const std::string& k : s) out += k + " ";
  return out;
}

float ScaleA(int s) {
  return s <= 12 ? 1.2f : s <= 18 ? 1.3f : s <= 24 ? 1.4f : 1.5f;
}
float ScaleB(int s) {
  return s <= 6 ? 0.7f : s <= 12 ? 0.9f : s <= 18 ? 1.1f : s <= 24 ? 1.3f : 1.5f;
}

class EnemyWavesTest : public GameTest, public ::testing::WithParamInterface<StageCase> {
 protected:
  std::set<std::string> seen;
  std::vector<std::string> faults;

  void Fault(const std::string& what) {
    if (faults.size() < 5) faults.push_back(what);
  }

  // A new unit of the slot: its kind, and whether it entered where and how it should.
  void CheckSpecial(engine::Sprite* u, const char* kind, float h) {
    seen.insert(kind);
    const float w = u->getContentSize().width;
    if (u->getPositionX() != 1024 + w) Fault(std::string(kind) + " x");
    const float lane = (u->getPositionY() - 320) / h;
    if (std::fabs(lane - std::round(lane)) > 1e-4 || std::fabs(lane) > 2) {
      Fault(std::string(kind) + " lane");
    }
    if (u->getLocalZOrder() != kZCollectibles) Fault(std::string(kind) + " z");
  }
};

TEST_P(EnemyWavesTest, StageBringsExactlyItsUnitKinds) {
  const StageCase c = GetParam();
  g_iStageNumber = c.stage;
  Launch();
  Begin();
  game->scrollSpeed = 18;  // the kinds do not depend on the speed; more units per call

  engine::Sprite* lastSpecial[3] = {};
  engine::Sprite* lastShark = nullptr;
  engine::Sprite* lastTree = nullptr;
  engine::Sprite* lastEscort = nullptr;
  engine::Sprite* lastBarrier = nullptr;
  engine::Sprite* lastJelly = nullptr;
  const int s = c.stage;
  const float H = 640;

  for (int call = 1; call <= 12000; ++call) {
    game->GenerateEnemy();
    engine::Sprite* specials[3] = {game->shrimpSprite, game->blowfishSprite, game->octopusSprite};
    const char* names[3] = {"shrimp", "blowfish", "octopus"};
    for (int k = 0; k < 3; ++k) {
      if (specials[k] != lastSpecial[k]) {
        lastSpecial[k] = specials[k];
        CheckSpecial(specials[k], names[k], specials[k]->getContentSize().height);
      }
    }

    game->GenerateBarrier();
    if (game->sharkSprite != lastShark) {
      engine::Sprite* u = game->sharkSprite;
      lastShark = u;
      const std::string image = u->getImagePath();
      const bool enlarged = std::fabs(u->getScale() - (ScaleA(s) + 0.5f)) < 1e-5;
      seen.insert(image == "image/shark1.png"      ? "shark"
                  : image == "image/deepfish1.png" ? "deepfish"
                                                   : "urchin");
      if (enlarged) seen.insert("enlarged");
      if (!enlarged && std::fabs(u->getScale() - ScaleA(s)) > 1e-5) Fault("shark unit scale");
      const float h = u->getContentSize().height;
      const float y = u->getPositionY();
      if (u->getPositionX() != 1024 + u->getContentSize().width) Fault("shark unit x");
      if (y != H - h / 2 + 15 && y != (H + H) / 3 && y != H / 2 && y != H / 3) {
        Fault("shark unit y " + std::to_string(y));
      }
      if (u->getLocalZOrder() != kZBarriers) Fault("shark unit z");
    }
    if (game->sharkCompanionSprite != lastEscort) {
      lastEscort = game->sharkCompanionSprite;
      seen.insert("escort");
      if (lastEscort->getPosition() !=
          engine::Vec2(lastShark->getPositionX() + 30, lastShark->getPositionY() - 60)) {
        Fault("escort position");
      }
      if (lastEscort->getScale() != 0.5f || lastEscort->getLocalZOrder() != kZEscorts) {
        Fault("escort scale or z");
      }
    }
    if (game->treeSprite != lastTree) {
      lastTree = game->treeSprite;
      seen.insert("tree");
      if (lastTree->getPosition() != engine::Vec2(1024 + lastTree->getContentSize().width, 0)) {
        Fault("tree position");
      }
      if (std::fabs(lastTree->getScale() - ScaleA(s)) > 1e-5) Fault("tree scale");
    }

    if (call % 61 == 0) {
      game->GenerateBarrier3();
      if (game->barrierSharkSprite != lastBarrier) {
        lastBarrier = game->barrierSharkSprite;
        seen.insert("barrier shark");
        if (std::fabs(lastBarrier->getScale() - ScaleB(s)) > 1e-5) Fault("barrier scale");
        const float h = lastBarrier->getContentSize().height;
        const float y = lastBarrier->getPositionY();
        if (y != H - h / 2 - 50 && y != (H + H) / 3 - 50 && y != H / 2 - 50 && y != H / 3 - 50) {
          Fault("barrier shark y");
        }
      }
      if (game->jellyfishSprite != lastJelly) {
        lastJelly = game->jellyfishSprite;
        seen.insert("jellyfish");
        const float y = lastJelly->getPositionY();
        if (!(y == 640 && lastJelly->getAnchorPoint() == engine::Vec2(0.5f, 1)) && y != 100) {
          Fault("jellyfish placement");
        }
        if (lastJelly->getLocalZOrder() != kZEscorts) Fault("jellyfish z");
      }
    }
    game->MoveEnemyLeft();

    // One unit per slot at a time.
    const int special = CountTag(kTagShrimp) + CountTag(kTagBlowfish) + CountTag(kTagOctopus);
    if (special > 1) Fault("two special enemies");
    if (CountTag(kTagShark) + CountTag(kTagTree) > 1) Fault("two barriers");
  }

  EXPECT_EQ(Join(seen), Join(c.kinds));
  EXPECT_TRUE(faults.empty()) << faults.front();
}

const std::set<std::string> k4 = {"shrimp", "blowfish", "octopus", "tree", "urchin"};

std::set<std::string> With(std::set<std::string> base, std::initializer_list<const char*> more) {
  for (const char* m : more) base.insert(m);
  return base;
}

INSTANTIATE_TEST_SUITE_P(
    Stages, EnemyWavesTest,
    ::testing::Values(
        StageCase{1, {"shrimp", "tree"}}, StageCase{2, {"shrimp", "blowfish", "tree"}},
        StageCase{3, {"octopus", "tree"}}, StageCase{4, k4}, StageCase{6, With(k4, {"shark"})},
        StageCase{10, With(k4, {"shark", "deepfish"})},
        StageCase{12, With(k4, {"shark", "deepfish", "escort"})},
        StageCase{15, With(k4, {"shark", "deepfish", "escort", "barrier shark"})},
        StageCase{18, With(k4, {"shark", "deepfish", "escort", "barrier shark", "enlarged"})},
        StageCase{20, With(k4, {"shark", "deepfish", "escort", "barrier shark", "enlarged",
                                "jellyfish"})},
        StageCase{25, With(k4, {"shark", "deepfish", "escort", "barrier shark", "enlarged",
                                "jellyfish"})}),
    [](const ::testing::TestParamInfo<StageCase>& info) {
      return "Stage" + std::to_string(info.param.stage);
    });

using EnemySlotTest = GameTest;

TEST_F(EnemySlotTest, EscortKeepsTheBarrierSlotBusyAfterItsSharkIsGone) {
  g_iStageNumber = 12;
  Launch();
  Begin();
  engine::Sprite* escort = Place("image/shark1.png", kTagSharkCompanion, kZEscorts, 500, 300);
  game->sharkCompanionSprite = escort;
  game->GenerateBarrier();
  EXPECT_EQ(game->getChildByTag(kTagShark), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagTree), nullptr);

  escort->setPositionX(-escort->getBoundingBox().size.width - 1);
  game->GenerateBarrier();
  EXPECT_EQ(game->getChildByTag(kTagSharkCompanion), nullptr) << "retired once off screen";
  EXPECT_EQ(game->getChildByTag(kTagShark), nullptr) << "refilled only on the next call";
  EXPECT_EQ(game->getChildByTag(kTagTree), nullptr);
  game->GenerateBarrier();
  EXPECT_TRUE(game->getChildByTag(kTagShark) != nullptr ||
              game->getChildByTag(kTagTree) != nullptr);
}

TEST_F(EnemySlotTest, NoSecondBarrierBeforeStageFifteen) {
  g_iStageNumber = 14;
  Launch();
  Begin();
  for (int i = 0; i < 10; ++i) game->GenerateBarrier3();
  EXPECT_EQ(game->getChildByTag(kTagBarrierShark), nullptr);
  EXPECT_EQ(game->getChildByTag(kTagJellyfish), nullptr);
}

}  // namespace
}  // namespace tl::test
