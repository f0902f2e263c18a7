#include "autoplay/finger_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "record/player_record.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/scene_game_tags.h"

namespace tl::autoplay {

namespace {

using engine::Rect;

constexpr float kFishStep = 7;
constexpr int kMinHorizon = 40;
constexpr int kMaxHorizon = 96;
constexpr int kMaxLevels = 200;
constexpr int kMaxPlanAge = 8;
constexpr int kMaxBands = 16;
constexpr int kFramesPerScoreTick = 31;
constexpr int kTopSpeed = 18;
constexpr float kJellyRise = 3;
constexpr float kJellyTopMargin = 40;
constexpr float kItemStep = 7;
constexpr float kDeathCost = 1e6f;
constexpr float kNearMargin = 12;  // clearance to a deadly unit that is still worth having
constexpr float kNearCost = 3;
// The height to keep to while nothing is in the way, as a share of the screen: a little above
// the middle, because a tree, the commonest barrier, walls off the lower part of the course.
constexpr float kRestingHeight = 0.6f;
constexpr float kCentreCost = 0.02f;  // per frame and unit of height off the resting height
constexpr float kEndCentreCost = 0.5f;

/// Fish-centre heights lo..hi meet something in one frame.
struct Band {
  float lo, hi, value;
  Meets meets;
};

/// Frame by frame, the heights at which the fish meets each unit.
struct Bands {
  int horizon = 0;
  int count[kMaxHorizon + 1];
  Band bands[kMaxHorizon + 1][kMaxBands];
  float halfHeight[kMaxHorizon + 1];
};

/// The heights the fish can reach: y0 + 7 (j + lo) for j = 0 .. levels - 1, its limits
/// included; now is the index of y0.
struct Levels {
  int lo = 0, levels = 0, now = 0;
  float y0 = 0;
  float height(int j) const { return y0 + kFishStep * float(j + lo); }
};

/// Index range first..last of the levels inside [a, b].
void LevelsIn(float a, float b, const Levels& l, int& first, int& last) {
  first = int(std::ceil((a - l.y0) / kFishStep)) - l.lo;
  last = int(std::floor((b - l.y0) / kFishStep)) - l.lo;
}

/// The band of unit m in frame k, course moved by courseDx and items by itemDx; false when the
/// fish does not meet it then.
bool BandOf(Mover& m, const FishView& fish, int k, float courseDx, float itemDx, Band* out) {
  const bool safe = k <= fish.shield;
  const float fw = safe ? fish.box.size.width : fish.baseW;
  const float hh = (safe ? fish.box.size.height : fish.baseH) / 2;
  const float fishMinX = fish.cx - fw / 2, fishMaxX = fish.cx + fw / 2,
              frontMinX = fishMinX + fw / 4;
  const float speed = courseDx / float(k);
  float rise = 0;
  if (m.jelly) {
    if (m.anchorY + m.rise < fish.H - kJellyTopMargin) m.rise += kJellyRise;
    rise = m.rise;
  }
  if (m.meets == Meets::Deadly && safe) return false;
  const float dx = m.ownStep ? itemDx : courseDx;
  if (m.r.getMaxX() - dx < (m.front ? frontMinX : fishMinX) || m.r.getMinX() - dx > fishMaxX) {
    return false;
  }
  float value = m.value;
  if (m.meets == Meets::Pickup) {
    // Taken once, in whichever frame the fish first meets it.
    const float frames = (m.r.size.width + fw) / (m.ownStep ? kItemStep : speed);
    value /= std::max(1.0f, frames);
  }
  *out = {m.r.getMinY() + rise - hh, m.r.getMaxY() + rise + hh, value, m.meets};
  return true;
}

/// Looks until every deadly unit on the course has passed, and a screen ahead at least.
void BuildBands(const FishView& fish, int scrollSpeed, int scoreTickCounter, CourseUnits& units,
                Bands* plan) {
  const int laterSpeed = std::min(kTopSpeed, g_iStageNumber + 4);
  const int tickIn = std::max(1, kFramesPerScoreTick - scoreTickCounter);
  const float need = std::max(units.farthest, fish.W + 400) - (fish.cx - fish.box.size.width / 2);
  float courseDx = 0;
  float itemDx = 0;
  int k = 1;
  for (; k <= kMaxHorizon; ++k) {
    courseDx += float(k <= tickIn ? scrollSpeed : laterSpeed);
    itemDx += kItemStep;
    const bool safe = k <= fish.shield;
    plan->halfHeight[k] = (safe ? fish.box.size.height : fish.baseH) / 2;
    int bc = 0;
    for (int i = 0; i < units.count; ++i) {
      Band band;
      // A unit is looked at (and a jellyfish rises) even when the frame's bands are full.
      if (BandOf(units.movers[i], fish, k, courseDx, itemDx, &band) && bc < kMaxBands) {
        plan->bands[k][bc++] = band;
      }
    }
    plan->count[k] = bc;
    if (k >= kMinHorizon && courseDx >= need) break;
  }
  plan->horizon = std::min(k, kMaxHorizon);
}

Levels ReachableLevels(const FishView& fish) {
  const float hhMin = std::min(fish.box.size.height, fish.baseH) / 2;
  int lo = 0, hi = 0;
  while (lo > -kMaxLevels / 2 + 1 && fish.y0 + kFishStep * float(lo) > hhMin) --lo;
  while (hi < kMaxLevels / 2 - 1 && fish.y0 + kFishStep * float(hi) < fish.H - hhMin) ++hi;
  Levels l;
  l.lo = lo;
  l.levels = hi - lo + 1;
  l.now = -lo;
  l.y0 = fish.y0;
  return l;
}

/// What being at each height a..b in frame f brings: gain holds what follows, and the frame's
/// bands add to it or end it.
void ScoreFrame(const Bands& plan, int f, const Levels& l, int a, int b, float* gain) {
  const float deathCost = kDeathCost * (2.0f - float(f) / float(plan.horizon));
  for (int pass = 0; pass < 2; ++pass) {
    // The keeper last: meeting it ends the frame's tests, deadly ones included.
    for (int i = 0; i < plan.count[f]; ++i) {
      const Band& band = plan.bands[f][i];
      if ((band.meets == Meets::Keeper) != (pass == 1)) continue;
      const float widen = band.meets == Meets::Deadly ? kNearMargin : 0;
      int first, last;
      LevelsIn(band.lo - widen, band.hi + widen, l, first, last);
      first = std::max(first, a);
      last = std::min(last, b);
      for (int j = first; j <= last; ++j) {
        if (band.meets == Meets::Pickup) {
          gain[j] += band.value;
        } else if (band.meets == Meets::Keeper) {
          gain[j] = band.value;  // the shop opens: nothing follows
        } else if (const float y = l.height(j); y >= band.lo && y <= band.hi) {
          gain[j] = -deathCost;  // the run ends: nothing follows
        } else if (gain[j] > -kDeathCost) {
          gain[j] -= kNearCost;
        }
      }
    }
  }
}

/// The backward pass: value[j] is the best the rest of the plan can make of height j after
/// frame f, gain[j] what being at height j in frame f brings plus what follows. Only heights
/// reachable by frame f are worked out. choice row f - 1 gets the better move from each height.
void Solve(const Bands& plan, const Levels& l, float H, std::vector<uint8_t>* policy) {
  const float rest = H * kRestingHeight;
  float centre[kMaxLevels], value[kMaxLevels], gain[kMaxLevels];
  int upOf[kMaxLevels], downOf[kMaxLevels];
  for (int j = 0; j < l.levels; ++j) {
    centre[j] = kCentreCost * std::fabs(l.height(j) - rest);
    value[j] = -centre[j] * (kEndCentreCost / kCentreCost);
  }
  float movesFor = -1;  // the half height upOf and downOf were worked out for
  policy->resize(size_t(kMaxHorizon + 1) * kMaxLevels);
  for (int f = plan.horizon; f >= 1; --f) {
    const int a = std::max(0, l.now - f), b = std::min(l.levels - 1, l.now + f);
    for (int j = a; j <= b; ++j) gain[j] = value[j] - centre[j];
    ScoreFrame(plan, f, l, a, b, gain);
    // The move into frame f from each height of frame f - 1 (limits follow the fish's size).
    const float hh = plan.halfHeight[f];
    if (hh != movesFor) {
      movesFor = hh;
      for (int j = 0; j < l.levels; ++j) {
        const float y = l.height(j);
        upOf[j] = y < H - hh ? std::min(j + 1, l.levels - 1) : j;
        downOf[j] = y > hh ? std::max(j - 1, 0) : j;
      }
    }
    const int a1 = std::max(0, l.now - f + 1), b1 = std::min(l.levels - 1, l.now + f - 1);
    uint8_t* choice = &(*policy)[size_t(f - 1) * kMaxLevels];
    for (int j = a1; j <= b1; ++j) {
      const float up = gain[upOf[j]], down = gain[downOf[j]];
      // Even: drift toward the resting height.
      const bool rise = up != down ? up > down : l.height(j) < rest;
      choice[j] = rise;
      value[j] = rise ? up : down;
    }
  }
}

}  // namespace

FishView viewFish(const SceneGame& game) {
  const engine::Sprite* fish = game.fishSprite;
  FishView v;
  v.box = fish->getBoundingBox();
  v.y0 = fish->getPositionY();
  v.cx = fish->getPositionX();
  v.shield = game.shieldTimer;
  const engine::Size content = fish->getContentSize();
  v.baseW = v.shield > 0 ? content.width * game.fishBaseScale : v.box.size.width;
  v.baseH = v.shield > 0 ? content.height * game.fishBaseScale : v.box.size.height;
  v.W = game.winSize.width;
  v.H = game.winSize.height;
  return v;
}

uint64_t courseKey(const SceneGame& game, uint64_t seen) {
  constexpr uint64_t kShellBits =
      ((uint64_t{1} << (kTagShellLast + 1)) - 1) & ~((uint64_t{1} << kTagShellFirst) - 1);
  uint32_t scaleBits;
  const float scaleNow = game.fishSprite->getScale();
  std::memcpy(&scaleBits, &scaleNow, sizeof scaleBits);
  return ((seen & ~kShellBits) * 0x9E3779B97F4A7C15ull) ^ (uint64_t{scaleBits} << 20) ^
         (uint64_t(game.shieldTimer > 0) << 1) ^ (uint64_t(std::min(g_coinCount, 100) / 50) << 2) ^
         (uint64_t(game.scrollSpeed & 0xff) << 4) ^ reinterpret_cast<uintptr_t>(&game);
}

bool FingerPlan::follow(uint64_t key, float y0, bool* down) {
  if (age_ < 0 || key != key_ || age_ + 1 >= std::min(horizon_, kMaxPlanAge)) return false;
  const int age = age_ + 1;
  const int j = int(std::lround((y0 - y0_) / kFishStep)) - lo_;
  if (j < 0 || j >= levels_ || !(std::fabs(y0_ + kFishStep * float(j + lo_) - y0) < 0.5f)) {
    return false;
  }
  age_ = age;
  *down = policy_[size_t(age) * kMaxLevels + size_t(j)] != 0;
  return true;
}

bool FingerPlan::make(const FishView& fish, int scrollSpeed, int scoreTickCounter,
                      CourseUnits& units, uint64_t key) {
  Bands plan;
  BuildBands(fish, scrollSpeed, scoreTickCounter, units, &plan);
  const Levels levels = ReachableLevels(fish);
  Solve(plan, levels, fish.H, &policy_);
  key_ = key;
  y0_ = fish.y0;
  lo_ = levels.lo;
  levels_ = levels.levels;
  horizon_ = plan.horizon;
  age_ = 0;
  return policy_[size_t(levels.now)] != 0;
}

}  // namespace tl::autoplay
