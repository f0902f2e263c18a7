// What you see is what kills you: at the first position where the run's contact test says a
// deadly unit kills the fish, the fish's drawing and the unit's drawing are at most 4 design
// units apart. Every deadly kind is met from above, from below and head on, at every animation
// frame and every scale the run scene gives it, by the fish at every size shrimps and blowfish
// leave it, with the scene's anchors and the game's own contact rectangles.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "drawn_mask.h"
#include "engine/core/director.h"
#include "engine/core/file_io.h"
#include "engine/core/sprite.h"
#include "scenes/game/contact_shapes.h"

namespace tl::test {
namespace {

constexpr float kMaxGap = 4;
constexpr float kScreenHeight = 640;
constexpr int kLateralSteps = 8;

engine::Rect PlainBox(const engine::Rect& r) {
  return r;
}

struct DeadlyKind {
  const char* name;
  std::vector<std::string> frames;
  engine::Vec2 anchor;
  engine::Vec2 position;      // where it stands while the fish comes at it
  std::vector<float> scales;  // every scale the run scene gives it in play
  engine::Rect (*box)(const engine::Rect&);
  bool onFloor;  // stands on the bottom edge: nothing meets it from below
};

void PrintTo(const DeadlyKind& kind, std::ostream* os) {
  *os << kind.name;
}

// Shark units and trees take 1.2 to 1.5 by stage and a shark unit 0.5 more now and then from
// stage 18; barrier sharks come from stage 15 (1.1 to 1.5), jellyfish from stage 20 (1.3, 1.5).
const std::vector<float> kUnitScales = {1.2f, 1.3f, 1.4f, 1.5f, 1.8f, 1.9f, 2.0f};
const std::vector<std::string> kSharkFrames = {"image/shark1.png", "image/shark2.png"};

const DeadlyKind kKinds[] = {
    {"shark", kSharkFrames, {0.5f, 0.5f}, {600, 320}, kUnitScales, contact::SharkBox, false},
    {"barrier_shark",
     kSharkFrames,
     {0.5f, 0.5f},
     {600, 320},
     {1.1f, 1.3f, 1.5f},
     contact::SharkBox,
     false},
    {"small_shark", kSharkFrames, {0.5f, 0.5f}, {600, 320}, {0.5f}, contact::SmallSharkBox, false},
    {"deep_sea_fish",
     {"image/deepfish1.png", "image/deepfish2.png"},
     {0.5f, 0.5f},
     {600, 320},
     kUnitScales,
     contact::SharkBox,
     false},
    {"sea_urchin",
     {"image/seaurchin1.png", "image/seaurchin2.png", "image/seaurchin3.png",
      "image/seaurchin4.png"},
     {0.5f, 0.5f},
     {600, 320},
     kUnitScales,
     contact::SharkBox,
     false},
    {"tree",
     {"image/tree1.png", "image/tree2.png"},
     {0.5f, 0},
     {600, 0},
     {1.2f, 1.3f, 1.4f, 1.5f},
     contact::TreeBox,
     true},
    {"jellyfish", {"image/jellyfish.png"}, {0.5f, 0.5f}, {600, 320}, {1.3f, 1.5f}, PlainBox, false},
};

// Shrimps shrink the fish from 0.4 down to 0.1, blowfish grow it up to 0.6.
const float kFishScales[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
const char* const kFishFrames[] = {"image/fish1.png", "image/fish2.png"};

enum class Approach { Above, Below, Ahead };
const char* approachName(Approach a) {
  return a == Approach::Above ? "above" : a == Approach::Below ? "below" : "ahead";
}

const DrawnMask& maskOf(const std::string& image) {
  static std::map<std::string, DrawnMask> masks;
  auto it = masks.find(image);
  if (it == masks.end())
    it = masks.emplace(image, loadDrawnMask(std::string(TIDELARK_ASSET_DIR) + "/" + image)).first;
  return it->second;
}

// One deadly contact: the unit at one frame and scale, the fish at one frame and scale, coming
// from one side at a point `along` the unit's contact rectangle (0: its low or left end, 1: the
// other), where the middle line of the fish's front crosses it.
struct Contact {
  std::string unitImage;
  float unitScale;
  std::string fishImage;
  float fishScale;
  Approach approach;
  float along;
};

std::vector<Contact> contactsOf(const DeadlyKind& kind) {
  std::vector<Contact> out;
  for (const std::string& image : kind.frames)
    for (float scale : kind.scales)
      for (const char* fishImage : kFishFrames)
        for (float fishScale : kFishScales)
          for (Approach approach : {Approach::Above, Approach::Below, Approach::Ahead}) {
            if (approach == Approach::Below && kind.onFloor) continue;
            for (int step = 0; step <= kLateralSteps; ++step)
              out.push_back(
                  {image, scale, fishImage, fishScale, approach, float(step) / kLateralSteps});
          }
  return out;
}

std::string describe(const Contact& c, const engine::Rect& fish, const engine::Rect& unit) {
  char text[320];
  std::snprintf(text, sizeof text,
                "%s at scale %.1f, %s at scale %.1f, from %s, %.0f%% along; fish box (%.1f, "
                "%.1f, %.1f, %.1f), unit box (%.1f, %.1f, %.1f, %.1f)",
                c.unitImage.c_str(), double(c.unitScale), c.fishImage.c_str(), double(c.fishScale),
                approachName(c.approach), double(c.along * 100), double(fish.origin.x),
                double(fish.origin.y), double(fish.size.width), double(fish.size.height),
                double(unit.origin.x), double(unit.origin.y), double(unit.size.width),
                double(unit.size.height));
  return text;
}

class DeadlyContactArt : public ::testing::TestWithParam<DeadlyKind> {
 protected:
  void SetUp() override { engine::setAssetRoot(TIDELARK_ASSET_DIR); }
  void TearDown() override { engine::Director::getInstance()->freePendingNodes(); }

  // One sprite per image, reused by every contact (the director frees them at the end).
  engine::Sprite* sprite(const std::string& image) {
    engine::Sprite*& s = sprites_[image];
    if (s == nullptr) s = engine::Sprite::create(image);
    return s;
  }

  // Moves the fish along the approach to the first position where the game's contact test says
  // it touches the unit; false when that position is off screen, where the fish never goes.
  bool placeAtFirstContact(engine::Sprite* fish, const engine::Rect& killerBox, Approach approach,
                           float lateral) {
    const engine::Size size = fish->getBoundingBox().size;
    fish->setPosition(0, 0);
    const float frontMidX = contact::FishFront(fish->getBoundingBox()).getMidX();
    // d grows toward the unit; the fish is clear of it at d = 0 and deep in it at d = 2.
    auto place = [&](float d) {
      if (approach == Approach::Ahead) {
        fish->setPosition(killerBox.getMinX() - size.width / 2 + (d - 1) * 4, lateral);
      } else if (approach == Approach::Above) {
        fish->setPosition(lateral - frontMidX, killerBox.getMaxY() + size.height / 2 - (d - 1) * 4);
      } else {
        fish->setPosition(lateral - frontMidX, killerBox.getMinY() - size.height / 2 + (d - 1) * 4);
      }
    };
    auto touches = [&](float d) {
      place(d);
      return contact::FishFront(fish->getBoundingBox()).intersectsRect(killerBox);
    };
    float clear = 0, deep = 2;
    EXPECT_FALSE(touches(clear));
    EXPECT_TRUE(touches(deep));
    for (int i = 0; i < 40; ++i) {
      const float mid = (clear + deep) / 2;
      (touches(mid) ? deep : clear) = mid;
    }
    place(deep);
    const float y = fish->getPositionY();
    return y >= size.height / 2 && y <= kScreenHeight - size.height / 2;
  }

  // The gap between the drawings at the contact; negative when the fish cannot be there.
  float gapAt(const DeadlyKind& kind, const Contact& c, std::string* where) {
    engine::Sprite* unit = sprite(c.unitImage);
    unit->setAnchorPoint(kind.anchor);
    unit->setPosition(kind.position);
    unit->setScale(c.unitScale);
    const engine::Rect box = kind.box(unit->getBoundingBox());
    engine::Sprite* fish = sprite(c.fishImage);
    fish->setAnchorPoint({0.5f, 0.5f});
    fish->setScale(c.fishScale);
    const float lateral = c.approach == Approach::Ahead ? box.getMinY() + c.along * box.size.height
                                                        : box.getMinX() + c.along * box.size.width;
    if (!placeAtFirstContact(fish, box, c.approach, lateral)) return -1;
    *where = describe(c, fish->getBoundingBox(), unit->getBoundingBox());
    return drawnGap({&maskOf(c.fishImage), fish->getBoundingBox()},
                    {&maskOf(c.unitImage), unit->getBoundingBox()});
  }

 private:
  std::map<std::string, engine::Sprite*> sprites_;
};

TEST_P(DeadlyContactArt, DrawingsMeetWithinFourUnitsAtTheFirstDeadlyContact) {
  const DeadlyKind& kind = GetParam();
  for (const std::string& image : kind.frames)
    ASSERT_GT(maskOf(image).width, 0) << "cannot read " << image;
  for (const char* image : kFishFrames)
    ASSERT_GT(maskOf(image).width, 0) << "cannot read " << image;
  float worst = -1;
  std::string worstWhere, where;
  int over = 0;
  for (const Contact& c : contactsOf(kind)) {
    const float gap = gapAt(kind, c, &where);
    if (gap > kMaxGap) ++over;
    if (gap > worst) worst = gap, worstWhere = where;
  }
  std::printf("worst gap %s: %.1f (%s)\n", kind.name, double(worst), worstWhere.c_str());
  EXPECT_LE(worst, kMaxGap) << over << " contacts of " << kind.name << " leave more than "
                            << kMaxGap << " units between the drawings; the worst is " << worst
                            << ": " << worstWhere;
}

INSTANTIATE_TEST_SUITE_P(EveryDeadlyKind, DeadlyContactArt, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<DeadlyKind>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tl::test
