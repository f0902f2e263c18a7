// Which units each stage brings, where they enter, and how the slots are kept.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "record/player_record.h"

namespace tl::test {
namespace {

// What a stage brings, with its two scales read off the stage's row of the scale tables by
// hand: A for shark units and trees (enlarged is A + 0.5), B for barrier sharks and jellyfish.
struct StageCase {
  int stage;
  std::set<std::string> kinds;
  float scaleA;
  float scaleB;
};

void PrintTo(const StageCase& c, std::ostream* os) {
  *os << "stage " << c.stage;
}

std::string Join(const std::set<std::string>& s) {
  std::string out;
  for (const std::string& k : s) out += k + " ";
  return out;
}

// Where a new unit of a kind enters on the 1024 x 640 screen, worked out from its first
// picture's size (assets/SIZES.md): x is 1024 plus the picture's width; the heights are its
// lanes (specials: 320 and one or two picture heights either way), its four positions (shark
// units: 640 - h/2 + 15, 426.67, 320, 213.33; barrier sharks 50 lower), or its two placements.
struct Entry {
  const char* image;
  float x;
  std::vector<float> heights;
  int z;
  enum Scale { kOne, kTableA, kTableB } scale;
};

const std::map<std::string, Entry>& Entries() {
  static const std::map<std::string, Entry> entries = {
      // shrimp 96 x 64, blowfish 100 x 90, octopus 90 x 100
      {"shrimp",
       {"image/shrimp1.png", 1120, {192, 256, 320, 384, 448}, kZCollectibles, Entry::kOne}},
      {"blowfish",
       {"image/blowfish1.png", 1124, {140, 230, 320, 410, 500}, kZCollectibles, Entry::kOne}},
      {"octopus",
       {"image/octopus1.png", 1114, {120, 220, 320, 420, 520}, kZCollectibles, Entry::kOne}},
      // shark 220 x 110, deep-sea fish 200 x 120, sea urchin 110 x 110
      {"shark",
       {"image/shark1.png", 1244, {600, 426.67f, 320, 213.33f}, kZBarriers, Entry::kTableA}},
      {"deepfish",
       {"image/deepfish1.png", 1224, {595, 426.67f, 320, 213.33f}, kZBarriers, Entry::kTableA}},
      {"urchin",
       {"image/seaurchin1.png", 1134, {600, 426.67f, 320, 213.33f}, kZBarriers, Entry::kTableA}},
      // tree 120 x 260, standing on the bottom edge
      {"tree", {"image/tree1.png", 1144, {0}, kZBarriers, Entry::kTableA}},
      {"barrier shark",
       {"image/shark1.png", 1244, {535, 376.67f, 270, 163.33f}, kZBarriers, Entry::kTableB}},
      // jellyfish 100 x 150: hanging from the top edge, or at 100 to rise
      {"jellyfish", {"image/jellyfish.png", 1124, {640, 100}, kZEscorts, Entry::kTableB}},
  };
  return entries;
}

bool Near(float a, float b) {
  return std::fabs(a - b) < 0.01f;
}

class EnemyWavesTest : public GameTest, public ::testing::WithParamInterface<StageCase> {
 protected:
  std::set<std::string> seen;
  std::vector<std::string> faults;

  void Fault(const std::string& what) {
    if (faults.size() < 5) faults.push_back(what);
  }

  // A new unit: its kind is seen, and it entered where, how large and how deep it should.
  void Check(const std::string& kind, engine::Sprite* u) {
    seen.insert(kind);
    const Entry& e = Entries().at(kind);
    const StageCase& c = GetParam();
    if (u->getImagePath() != e.image) Fault(kind + " picture " + u->getImagePath());
    if (!Near(u->getPositionX(), e.x)) Fault(kind + " x " + std::to_string(u->getPositionX()));
    const float y = u->getPositionY();
    if (std::none_of(e.heights.begin(), e.heights.end(), [&](float h) { return Near(y, h); })) {
      Fault(kind + " y " + std::to_string(y));
    }
    if (u->getLocalZOrder() != e.z) Fault(kind + " z");
    const float scale = u->getScale();
    if (e.scale == Entry::kTableA && Near(scale, c.scaleA + 0.5f)) {
      seen.insert("enlarged");
    } else if (!Near(scale, e.scale == Entry::kOne      ? 1.0f
                            : e.scale == Entry::kTableA ? c.scaleA
                                                        : c.scaleB)) {
      Fault(kind + " scale " + std::to_string(scale));
    }
    if (kind == "jellyfish" && Near(y, 640) && u->getAnchorPoint() != engine::Vec2(0.5f, 1)) {
      Fault("a jellyfish at the top edge hangs from it");
    }
  }

  // A new escort: at half size, 30 ahead of and 60 below the shark unit it came with.
  void CheckEscort(engine::Sprite* escort, engine::Sprite* unit) {
    seen.insert("escort");
    if (escort->getPosition() !=
        engine::Vec2(unit->getPositionX() + 30, unit->getPositionY() - 60)) {
      Fault("escort position");
    }
    if (escort->getScale() != 0.5f || escort->getLocalZOrder() != kZEscorts) {
      Fault("escort scale or z");
    }
  }

  static std::string SharkKind(engine::Sprite* u) {
    const std::string image = u->getImagePath();
    return image == "image/shark1.png"      ? "shark"
           : image == "image/deepfish1.png" ? "deepfish"
                                            : "urchin";
  }
};

// Each slot's field names its newest unit: a changed field is a new unit.
struct Slot {
  engine::Sprite* SceneGame::*field;
  const char* kind;  // null: a shark unit, by its picture
};
const Slot kSpecials[] = {{&SceneGame::shrimpSprite, "shrimp"},
                          {&SceneGame::blowfishSprite, "blowfish"},
                          {&SceneGame::octopusSprite, "octopus"}};
const Slot kBarriers[] = {{&SceneGame::sharkSprite, nullptr}, {&SceneGame::treeSprite, "tree"}};
const Slot kSecondBarriers[] = {{&SceneGame::barrierSharkSprite, "barrier shark"},
                                {&SceneGame::jellyfishSprite, "jellyfish"}};

TEST_P(EnemyWavesTest, StageBringsExactlyItsUnitKinds) {
  g_iStageNumber = GetParam().stage;
  Launch();
  Begin();
  game->scrollSpeed = 18;  // the kinds do not depend on the speed; more units per call

  std::map<const void*, engine::Sprite*> last;  // each slot's newest unit so far
  auto checkNew = [&](const Slot& slot) {
    engine::Sprite* u = game->*slot.field;
    if (u == last[&slot]) return;
    last[&slot] = u;
    Check(slot.kind ? slot.kind : SharkKind(u), u);
  };
  for (int call = 1; call <= 12000; ++call) {
    game->GenerateEnemy();
    for (const Slot& slot : kSpecials) checkNew(slot);
    game->GenerateBarrier();
    for (const Slot& slot : kBarriers) checkNew(slot);
    if (game->sharkCompanionSprite != last[&game->sharkCompanionSprite]) {
      last[&game->sharkCompanionSprite] = game->sharkCompanionSprite;
      CheckEscort(game->sharkCompanionSprite, game->sharkSprite);
    }
    if (call % 61 == 0) {
      game->GenerateBarrier3();
      for (const Slot& slot : kSecondBarriers) checkNew(slot);
    }
    game->MoveEnemyLeft();

    // One unit per slot at a time.
    const int special = CountTag(kTagShrimp) + CountTag(kTagBlowfish) + CountTag(kTagOctopus);
    if (special > 1) Fault("two special enemies");
    if (CountTag(kTagShark) + CountTag(kTagTree) > 1) Fault("two barriers");
  }

  EXPECT_EQ(Join(seen), Join(GetParam().kinds));
  EXPECT_TRUE(faults.empty()) << faults.front();
}

const std::set<std::string> k4 = {"shrimp", "blowfish", "octopus", "tree", "urchin"};

std::set<std::string> With(std::set<std::string> base, std::initializer_list<const char*> more) {
  for (const char* m : more) base.insert(m);
  return base;
}

// The scales, from the tables' rows: stages 1-12 A 1.2 (B 0.7 to 6, 0.9 to 12), 13-18 A 1.3
// B 1.1, 19-24 A 1.4 B 1.3, 25 on A 1.5 B 1.5.
INSTANTIATE_TEST_SUITE_P(
    Stages, EnemyWavesTest,
    ::testing::Values(
        StageCase{1, {"shrimp", "tree"}, 1.2f, 0.7f},
        StageCase{2, {"shrimp", "blowfish", "tree"}, 1.2f, 0.7f},
        StageCase{3, {"octopus", "tree"}, 1.2f, 0.7f}, StageCase{4, k4, 1.2f, 0.7f},
        StageCase{6, With(k4, {"shark"}), 1.2f, 0.7f},
        StageCase{10, With(k4, {"shark", "deepfish"}), 1.2f, 0.9f},
        StageCase{12, With(k4, {"shark", "deepfish", "escort"}), 1.2f, 0.9f},
        StageCase{15, With(k4, {"shark", "deepfish", "escort", "barrier shark"}), 1.3f, 1.1f},
        StageCase{18, With(k4, {"shark", "deepfish", "escort", "barrier shark", "enlarged"}), 1.3f,
                  1.1f},
        StageCase{
            20, With(k4, {"shark", "deepfish", "escort", "barrier shark", "enlarged", "jellyfish"}),
            1.4f, 1.3f},
        StageCase{
            25, With(k4, {"shark", "deepfish", "escort", "barrier shark", "enlarged", "jellyfish"}),
            1.5f, 1.5f}),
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
