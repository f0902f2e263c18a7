#include "autoplay/course_units.h"

#include <algorithm>

#include "record/player_record.h"
#include "scenes/game/contact_shapes.h"
#include "scenes/game/scene_game.h"
#include "scenes/game/scene_game_tags.h"

namespace tl::autoplay {

namespace {

using engine::Node;
using engine::Rect;

// Meeting the shop keeper ends the frame's tests, and closing the shop clears every barrier: a
// way out of any wall, and the shop sells shields.
constexpr float kKeeperValue = 400;
// A blowfish makes the fish bigger for the rest of the run, which the plan does not foresee:
// anything but death is better.
constexpr float kBlowfishCost = -20000;

Rect Plain(const Rect& r) {
  return r;
}

// With too few coins for anything the shop sells, the keeper is only a way out.
float KeeperValue() {
  return g_coinCount >= 100  ? kKeeperValue
         : g_coinCount >= 50 ? kKeeperValue / 3
                             : -kKeeperValue / 8;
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
      is(Meets::Keeper, contact::KeeperBox, false, KeeperValue());
      break;
    default:
      if (tag >= kTagShellFirst && tag <= kTagShellLast) is(Meets::Pickup, Plain, false, 6);
      break;
  }
  return m;
}

}  // namespace

void collectUnits(const SceneGame& game, CourseUnits* out) {
  CourseUnits& u = *out;
  for (Node* child : game.getChildren()) {
    const int tag = child->getTag();
    if (tag < kTagShellFirst || tag > kTagShieldItem || (u.seen >> tag & 1) ||
        u.count >= kMaxMovers) {
      continue;
    }
    u.seen |= uint64_t{1} << tag;
    const Mover m = Describe(game, child, tag);
    if (m.meets == Meets::Nothing) continue;
    u.movers[u.count++] = m;
    if (m.meets == Meets::Deadly) u.farthest = std::max(u.farthest, m.r.getMaxX());
  }
  std::stable_partition(u.movers, u.movers + u.count,
                        [](const Mover& m) { return m.meets == Meets::Deadly; });
}

}  // namespace tl::autoplay
