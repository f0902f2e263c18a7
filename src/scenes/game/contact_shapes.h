// The contact rectangles and the particle bursts of the run world's collisions.
#pragma once

#include "effects/particle_manager.h"
#include "engine/core/node.h"

namespace tl::contact {

/// The box shrunk by the given insets (left, bottom, right, top).
inline engine::Rect Inset(const engine::Rect& r, float left, float bottom, float right, float top) {
  return {r.origin.x + left, r.origin.y + bottom, r.size.width - left - right,
          r.size.height - bottom - top};
}

/// The right-hand three quarters of the fish: what eats and what dies.
inline engine::Rect FishFront(const engine::Rect& fish) {
  const float quarter = fish.size.width / 4;
  return {fish.origin.x + quarter, fish.origin.y, fish.size.width - quarter, fish.size.height};
}

// The insets make obstacles more forgiving than their pictures.
inline engine::Rect KeeperBox(const engine::Rect& r) {
  return Inset(r, 10, 0, 10, 20);
}
inline engine::Rect SharkBox(const engine::Rect& r) {
  return Inset(r, 0, 30, 40, 30);
}
inline engine::Rect SmallSharkBox(const engine::Rect& r) {
  return Inset(r, 0, 20, 30, 20);
}
inline engine::Rect TreeBox(const engine::Rect& r) {
  return Inset(r, 20, 0, 20, 20);
}

struct Burst {
  engine::Color4F color;
  float duration, life, speed, scale;
  const char* image;
  bool onPosition;
};

inline constexpr Burst kCoinBurst{{1, 1, 0, 1}, 0.2f, 0.5f, 120, 0.9f, "image/particle_star.png",
                                  true};
inline constexpr Burst kShellBurst{{1, 0.5f, 0, 1},        0.2f, 0.5f, 120, 0.6f,
                                   "image/particle_x.png", true};
inline constexpr Burst kOctopusBurst{{1, 0, 0, 1},          0.2f, 0.4f, 150, 0.9f,
                                     "image/particle2.png", true};
inline constexpr Burst kObstacleBurst{{0, 0, 1, 1},          0.3f, 0.6f, 100, 0.3f,
                                      "image/particle2.png", false};
inline constexpr Burst kRoundHitBurst{{0, 0, 1, 1},          0.3f, 0.6f, 100, 0.3f,
                                      "image/particle2.png", true};
inline constexpr Burst kItemBurst{{0, 0, 1, 1}, 0.2f, 0.6f, 150, 0.7f, "image/particle2.png", true};

/// Shows the burst at the unit (before the unit is removed).
inline void Show(engine::Node* scene, engine::Node* unit, const Burst& b, int offsetX = 0,
                 int offsetY = 0) {
  ParticleManager::getInstance()->showParticle(scene, unit, b.color, b.duration, b.life, b.speed,
                                               b.scale, b.image, b.onPosition, offsetX, offsetY);
}

}  // namespace tl::contact
