// Autoplay.
//
// Sections:
//   menus and buttons   the title, stage select, first gift, end screens, pause and shops
//   steering            the finger-plan search that keeps the fish alive on the course

#include "autoplay/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "record/player_record.h"
#include "engine/core/engine.h"
#include "engine/core/inspect.h"
#include "scenes/game/contact_shapes.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/scene_game_tags.h"

namespace tl {

using engine::Director;
using engine::inspect::findFrontMost;
using engine::Node;
using engine::Rect;
using engine::Vec2;

namespace {

constexpr int kTitlePlayTag = 113;
constexpr int kHeartPackTag = 62;
constexpr int kButtonCooldownFrames = 20;

engine::MenuItem* itemOf(Node* node) {
  if (!node) return nullptr;
  if (auto* item = dynamic_cast<engine::MenuItem*>(node)) return item;
  for (Node* child : node->getChildren()) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(child); item && item->isVisible()) {
      return item;
    }
  }
  return nullptr;
}

bool hasImage(Node* node, const char* path) {
  auto* item = dynamic_cast<engine::MenuItemImage*>(node);
  return item && item->getNormalImage() == path;
}

}  // namespace

// --- menus and buttons -------------------------------------------------------------------------

void Autoplay::setEnabled(bool on) {
  enabled_ = on;
  if (on) return;
  fingerUp();
  // A button tap still held would otherwise stay down with no end when a player takes over.
  if (tapPending_) {
    Director::getInstance()->pushTouchEnded(0, tapPoint_);
    tapPending_ = false;
  }
}

void Autoplay::fingerDown() {
  if (fingerIsDown_ || tapPending_) return;
  Director::getInstance()->pushTouchBegan(0, kFingerSpot);
  fingerIsDown_ = true;
}

void Autoplay::fingerUp() {
  if (!fingerIsDown_) return;
  Director::getInstance()->pushTouchEnded(0, kFingerSpot);
  fingerIsDown_ = false;
}

bool Autoplay::tapButton(Node* node) {
  engine::MenuItem* item = itemOf(node);
  if (!item || !item->isVisibleInTree() || cooldown_ > 0 || tapPending_) return false;
  fingerUp();
  Rect r = item->getBoundingBoxInWorld();
  tapPoint_ = {r.getMidX(), r.getMidY()};
  Director::getInstance()->pushTouchBegan(0, tapPoint_);
  tapPending_ = true;
  cooldown_ = kButtonCooldownFrames;
  return true;
}

void Autoplay::beforeTick() {
  if (!enabled_) return;
  // A plan counts world frames: one that missed a frame is stale.
  if (!steeredLastTick_) planAge_ = -1;
  steeredLastTick_ = false;
  Director* director = Director::getInstance();
  if (tapPending_) {
    director->pushTouchEnded(0, tapPoint_);
    tapPending_ = false;
    return;
  }
  if (cooldown_ > 0) --cooldown_;
  if (director->isInTransition()) {
    fingerUp();
    return;
  }
  engine::Scene* scene = director->getRunningScene();
  if (!scene || scene->getChildren().empty()) return;
  Node* layer = scene->getChildren().front();
  if (auto* game = dynamic_cast<SceneGame*>(layer)) {
    handleGame(*game);
  } else {
    fingerUp();
    handleMenus(layer);
  }
}

void Autoplay::handleMenus(Node* layer) {
  if (Node* play = layer->getChildByTag(kTitlePlayTag)) {
    tapButton(play);
    return;
  }
  // Stage select: buy hearts when the offer is up, else play the furthest unlocked stage.
  if (Node* pack = layer->getChildByTag(kHeartPackTag)) {
    tapButton(pack);
    return;
  }
  Node* close = findFrontMost(layer, [](Node* n) { return hasImage(n, "image/close1.png"); });
  if (close) {
    tapButton(close);
    return;
  }
  const std::string wanted = std::to_string(g_lastUnlockStageNumber);
  Node* label = findFrontMost(layer, [&](Node* n) {
    auto* l = dynamic_cast<engine::Label*>(n);
    return l && l->getString() == wanted && dynamic_cast<engine::MenuItem*>(n->getParent());
  });
  if (label) {
    tapButton(label->getParent());
    return;
  }
  int wantedPage = (g_lastUnlockStageNumber - 1) / 24 + 1;
  const char* arrow = wantedPage > g_currentPage ? "image/ui_right.png" : "image/ui_left.png";
  if (Node* a = findFrontMost(layer, [&](Node* n) { return hasImage(n, arrow); })) tapButton(a);
}

void Autoplay::handleGame(SceneGame& game) {
  if (Node* gift = game.getChildByTag(kTagFirstGift)) {
    tapButton(gift);
    return;
  }
  if (!game.isGameStarted) {
    if (cooldown_ == 0) fingerDown();
    return;
  }
  if (game.isGameOver) {
    fingerUp();
    if (Node* next = game.getChildByTag(kTagRightMenu)) {
      if (!tapButton(next)) return;
    } else if (Node* home = game.getChildByTag(kTagHomeMenu)) {
      tapButton(home);
    }
    return;
  }
  if (game.isPaused) {
    if (Node* resume = game.getChildByTag(kTagRightMenu)) tapButton(resume);
    return;
  }
  if (game.isShopOpen) {
    fingerUp();
    Node* panel = game.getChildByTag(kTagItemShopBg);
    if (!panel) return;
    if (game.isCoinShopOpen) {
      tapButton(findFrontMost(panel, [](Node* n) { return hasImage(n, "image/close1.png"); }));
      return;
    }
    const char* want = g_coinCount >= 100  ? "image/itembuy_shield.png"
                       : g_coinCount >= 50 ? "image/itembuy_gun.png"
                       : g_coinCount >= 30 ? "image/itembuy_magnet.png"
                                           : "image/close.png";
    tapButton(findFrontMost(panel, [&](Node* n) { return hasImage(n, want); }));
    return;
  }
  steer(game);
}

// --- steering ----------------------------------------------------------------------------------
//
// The fish only rises or sinks 7 a frame, and the finger decides which, so steering is a search
// over finger plans: a backward pass over (frame, height) finds for every reachable height the
// best that can still follow it, and this frame's finger takes the better of its two moves. The
// units on the course move exactly as the world moves them. What has not entered yet is
// unknown, so a resting height from where every lane is soon in reach is worth a little.

namespace {

constexpr float kFishStep = 7;
constexpr int kMinHorizon = 40;
constexpr int kMaxHorizon = 96;
constexpr int kMaxLevels = 200;
constexpr int kMaxPlanAge = 8;
constexpr int kMaxMovers = 32;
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
// Meeting the shop keeper ends the frame's tests, and closing the shop clears every barrier: a
// way out of any wall, and the shop sells shields.
constexpr float kKeeperValue = 400;
// A blowfish makes the fish bigger for the rest of the run, which the plan does not foresee:
// anything but death is better.
constexpr float kBlowfishCost = -20000;

enum class Meets { Nothing, Deadly, Pickup, Keeper };

/// A unit as the planner sees it: the rectangle it meets the fish with, and how it moves.
struct Mover {
  Rect r;
  Meets meets;
  bool front;     // meets the fish front; else the whole fish box
  bool ownStep;   // a floating item: 7 a frame, not the course's speed
  bool jelly;     // rises while its anchor is below the top margin
  float anchorY;  // the jellyfish's anchor height
  float rise;     // how far the jellyfish has risen in the frames planned so far
  float value;    // what meeting it once is worth
};

/// Fish-centre heights lo..hi meet something in one frame.
struct Band {
  float lo, hi, value;
  Meets meets;
};

struct Plan {
  int horizon = 0;
  int bandCount[kMaxHorizon + 1];
  Band bands[kMaxHorizon + 1][kMaxBands];
  float halfHeight[kMaxHorizon + 1];
};

Rect Plain(const Rect& r) {
  return r;
}

/// How the planner sees a unit of the run world; Meets::Nothing for everything else.
Mover Describe(const SceneGame& game, Node* node, int tag) {
  const bool shielded = game.shieldTimer > 0;
  const float scale = game.fishSprite->getScale();
  Mover m{};
  auto is = [&](Meets meets, Rect (*shape)(const Rect&), bool front, float value) {
    m.meets = meets;
    m.r = shape(node->getBoundingBox());
    m.front = front;
    m.value = value;
  };
  switch (tag) {
    case kTagShark:
    case kTagBarrierShark:
      is(Meets::Deadly, contact::SharkBox, true, 0);
      break;
    case kTagSharkCompanion:
      is(Meets::Deadly, contact::SmallSharkBox, true, 0);
      break;
    case kTagJellyfish:
      is(Meets::Deadly, Plain, true, 0);
      m.jelly = true;
      m.anchorY = node->getPositionY();
      break;
    case kTagTree:
      is(Meets::Deadly, contact::TreeBox, true, 0);
      break;
    case kTagShrimp:
      if (!shielded && scale > 0.19f) is(Meets::Pickup, Plain, false, 120);
      break;
    case kTagBlowfish:
      if (!shielded && scale < 0.5f) is(Meets::Pickup, Plain, true, kBlowfishCost);
      break;
    case kTagOctopus:
      if (!shielded) is(Meets::Pickup, Plain, true, -5);
      break;
    case kTagCoin:
      is(Meets::Pickup, Plain, false, 20);
      break;
    case kTagMagnetItem:
      is(Meets::Pickup, Plain, false, 60);
      m.ownStep = true;
      break;
    case kTagGunItem:
      is(Meets::Pickup, Plain, false, 150);
      m.ownStep = true;
      break;
    case kTagShieldItem:
      is(Meets::Pickup, Plain, false, shielded ? 100 : 400);
      m.ownStep = true;
      break;
    case kTagShopNpc:
      // With too few coins for anything the shop sells, the keeper is only a way out.
      is(Meets::Keeper, contact::KeeperBox, false,
         g_coinCount >= 100  ? kKeeperValue
         : g_coinCount >= 50 ? kKeeperValue / 3
                             : -kKeeperValue / 8);
      break;
    default:
      if (tag >= kTagShellFirst && tag <= kTagShellLast) is(Meets::Pickup, Plain, false, 6);
      break;
  }
  return m;
}

/// Index range first..last of the levels y0 + 7 (j + lo) inside [a, b].
void LevelsIn(float a, float b, float y0, int lo, int& first, int& last) {
  first = int(std::ceil((a - y0) / kFishStep)) - lo;
  last = int(std::floor((b - y0) / kFishStep)) - lo;
}

}  // namespace

bool Autoplay::planFingerDown(SceneGame& game) {
  engine::Sprite* fish = game.fishSprite;
  const float H = game.winSize.height;
  const float W = game.winSize.width;
  const Rect box = fish->getBoundingBox();
  const float y0 = fish->getPositionY();
  const float cx = fish->getPositionX();
  const int shield = game.shieldTimer;
  // A shield keeps deadly contacts harmless up to the frame its timer runs out, then the fish
  // drops back to the scale it had before.
  const engine::Size content = fish->getContentSize();
  const float baseW = shield > 0 ? content.width * game.fishBaseScale : box.size.width;
  const float baseH = shield > 0 ? content.height * game.fishBaseScale : box.size.height;

  // The units on the course, in one pass over the scene (the first child with a tag is the
  // one the world uses).
  Mover movers[kMaxMovers];
  int n = 0;
  float farthest = 0;
  uint64_t seen = 0;
  for (Node* child : game.getChildren()) {
    const int tag = child->getTag();
    if (tag < kTagShellFirst || tag > kTagShieldItem || (seen >> tag & 1) || n >= kMaxMovers) {
      continue;
    }
    seen |= uint64_t{1} << tag;
    const Mover m = Describe(game, child, tag);
    if (m.meets == Meets::Nothing) continue;
    movers[n++] = m;
    if (m.meets == Meets::Deadly) farthest = std::max(farthest, m.r.getMaxX());
  }
  // Deadly units first, so that a crowded frame never drops one of them.
  std::stable_partition(movers, movers + n,
                        [](const Mover& m) { return m.meets == Meets::Deadly; });

  // The plan of an earlier frame still holds while the course holds the same units (they move
  // as foreseen), the fish is where the plan put it, and the plan is young.
  constexpr uint64_t kShellBits =
      ((uint64_t{1} << (kTagShellLast + 1)) - 1) & ~((uint64_t{1} << kTagShellFirst) - 1);
  uint32_t scaleBits;
  const float scaleNow = fish->getScale();
  std::memcpy(&scaleBits, &scaleNow, sizeof scaleBits);
  const uint64_t key =
      ((seen & ~kShellBits) * 0x9E3779B97F4A7C15ull) ^ (uint64_t{scaleBits} << 20) ^
      (uint64_t(shield > 0) << 1) ^ (uint64_t(std::min(g_coinCount, 100) / 50) << 2) ^
      (uint64_t(game.scrollSpeed & 0xff) << 4) ^ reinterpret_cast<uintptr_t>(&game);
  if (planAge_ >= 0 && key == planKey_ && planAge_ + 1 < std::min(planHorizon_, kMaxPlanAge)) {
    const int age = planAge_ + 1;
    const int j = int(std::lround((y0 - planY0_) / kFishStep)) - planLo_;
    if (j >= 0 && j < planLevels_ &&
        std::fabs(planY0_ + kFishStep * float(j + planLo_) - y0) < 0.5f) {
      planAge_ = age;
      return policy_[size_t(age) * kMaxLevels + size_t(j)] != 0;
    }
  }

  // Frame by frame, the heights at which the fish meets each unit. Look until every deadly
  // unit on the course has passed, and a screen ahead at least.
  const int laterSpeed = std::min(kTopSpeed, g_iStageNumber + 4);
  const int tickIn = std::max(1, kFramesPerScoreTick - game.scoreTickCounter);
  const float need = std::max(farthest, W + 400) - (cx - box.size.width / 2);
  Plan plan;
  float courseDx = 0;
  float itemDx = 0;
  int k = 1;
  for (; k <= kMaxHorizon; ++k) {
    courseDx += float(k <= tickIn ? game.scrollSpeed : laterSpeed);
    itemDx += kItemStep;
    const bool safe = k <= shield;
    const float fw = safe ? box.size.width : baseW;
    const float hh = (safe ? box.size.height : baseH) / 2;
    const float fishMinX = cx - fw / 2, fishMaxX = cx + fw / 2, frontMinX = fishMinX + fw / 4;
    const float speed = courseDx / float(k);
    plan.halfHeight[k] = hh;
    int bc = 0;
    for (int i = 0; i < n; ++i) {
      Mover& m = movers[i];
      float rise = 0;
      if (m.jelly) {
        if (m.anchorY + m.rise < H - kJellyTopMargin) m.rise += kJellyRise;
        rise = m.rise;
      }
      if (m.meets == Meets::Deadly && safe) continue;
      const float dx = m.ownStep ? itemDx : courseDx;
      if (m.r.getMaxX() - dx < (m.front ? frontMinX : fishMinX) || m.r.getMinX() - dx > fishMaxX ||
          bc >= kMaxBands) {
        continue;
      }
      float value = m.value;
      if (m.meets == Meets::Pickup) {
        // Taken once, in whichever frame the fish first meets it.
        const float frames = (m.r.size.width + fw) / (m.ownStep ? kItemStep : speed);
        value /= std::max(1.0f, frames);
      }
      plan.bands[k][bc++] = {m.r.getMinY() + rise - hh, m.r.getMaxY() + rise + hh, value, m.meets};
    }
    plan.bandCount[k] = bc;
    if (k >= kMinHorizon && courseDx >= need) break;
  }
  plan.horizon = std::min(k, kMaxHorizon);

  // Heights the fish can reach: y0 + 7 (j + lo) for j = 0 .. levels - 1, its limits included.
  const float hhMin = std::min(box.size.height, baseH) / 2;
  int lo = 0, hi = 0;
  while (lo > -kMaxLevels / 2 + 1 && y0 + kFishStep * float(lo) > hhMin) --lo;
  while (hi < kMaxLevels / 2 - 1 && y0 + kFishStep * float(hi) < H - hhMin) ++hi;
  const int levels = hi - lo + 1;
  const int now = -lo;

  // value[j]: the best the rest of the plan can make of height j after frame f; gain[j]: what
  // being at height j in frame f brings, plus what follows. Only heights reachable by frame f
  // are worked out.
  const float rest = H * kRestingHeight;
  float centre[kMaxLevels], value[kMaxLevels], gain[kMaxLevels];
  int upOf[kMaxLevels], downOf[kMaxLevels];
  for (int j = 0; j < levels; ++j) {
    centre[j] = kCentreCost * std::fabs(y0 + kFishStep * float(j + lo) - rest);
    value[j] = -centre[j] * (kEndCentreCost / kCentreCost);
  }
  float movesFor = -1;  // the half height upOf and downOf were worked out for
  policy_.resize(size_t(kMaxHorizon + 1) * kMaxLevels);
  for (int f = plan.horizon; f >= 1; --f) {
    const int a = std::max(0, now - f), b = std::min(levels - 1, now + f);
    const float deathCost = kDeathCost * (2.0f - float(f) / float(plan.horizon));
    for (int j = a; j <= b; ++j) gain[j] = value[j] - centre[j];
    for (int pass = 0; pass < 2; ++pass) {
      // The keeper last: meeting it ends the frame's tests, deadly ones included.
      for (int i = 0; i < plan.bandCount[f]; ++i) {
        const Band& band = plan.bands[f][i];
        if ((band.meets == Meets::Keeper) != (pass == 1)) continue;
        const float widen = band.meets == Meets::Deadly ? kNearMargin : 0;
        int first, last;
        LevelsIn(band.lo - widen, band.hi + widen, y0, lo, first, last);
        first = std::max(first, a);
        last = std::min(last, b);
        for (int j = first; j <= last; ++j) {
          if (band.meets == Meets::Pickup) {
            gain[j] += band.value;
          } else if (band.meets == Meets::Keeper) {
            gain[j] = band.value;  // the shop opens: nothing follows
          } else if (const float y = y0 + kFishStep * float(j + lo); y >= band.lo && y <= band.hi) {
            gain[j] = -deathCost;  // the run ends: nothing follows
          } else if (gain[j] > -kDeathCost) {
            gain[j] -= kNearCost;
          }
        }
      }
    }
    // The move into frame f from each height of frame f - 1 (limits follow the fish's size).
    const float hh = plan.halfHeight[f];
    if (hh != movesFor) {
      movesFor = hh;
      for (int j = 0; j < levels; ++j) {
        const float y = y0 + kFishStep * float(j + lo);
        upOf[j] = y < H - hh ? std::min(j + 1, levels - 1) : j;
        downOf[j] = y > hh ? std::max(j - 1, 0) : j;
      }
    }
    // Frame f - 1: the better move from each height, kept for the frames to come.
    const int a1 = std::max(0, now - f + 1), b1 = std::min(levels - 1, now + f - 1);
    uint8_t* choice = &policy_[size_t(f - 1) * kMaxLevels];
    for (int j = a1; j <= b1; ++j) {
      const float up = gain[upOf[j]], down = gain[downOf[j]];
      // Even: drift toward the resting height.
      const bool rise = up != down ? up > down : y0 + kFishStep * float(j + lo) < rest;
      choice[j] = rise;
      value[j] = rise ? up : down;
    }
  }
  planKey_ = key;
  planY0_ = y0;
  planLo_ = lo;
  planLevels_ = levels;
  planHorizon_ = plan.horizon;
  planAge_ = 0;
  return policy_[size_t(now)] != 0;
}

void Autoplay::steer(SceneGame& game) {
  steeredLastTick_ = true;
  // The fish is built with the scene and never replaced, so its pointer is always live.
  if (planFingerDown(game)) {
    fingerDown();
  } else {
    fingerUp();
  }
}

}  // namespace tl
