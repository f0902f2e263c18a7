// The run world as autoplay's planner sees it: each unit on the course as the rectangle it
// meets the fish with, what meeting it does, and how it moves.
#pragma once

#include <cstdint>

#include "engine/core/geometry.h"

namespace tl {
class SceneGame;
}

namespace tl::autoplay {

constexpr int kMaxMovers = 32;

enum class Meets { Nothing, Deadly, Pickup, Keeper };

struct Mover {
  engine::Rect r;
  Meets meets;
  bool front;     // meets the fish front; else the whole fish box
  bool ownStep;   // a floating item: 7 a frame, not the course's speed
  bool jelly;     // rises while its anchor is below the top margin
  float anchorY;  // the jellyfish's anchor height
  float rise;     // how far the jellyfish has risen in the frames planned so far
  float value;    // what meeting it once is worth
};

struct CourseUnits {
  Mover movers[kMaxMovers];
  int count = 0;
  float farthest = 0;  // right edge of the farthest deadly unit
  uint64_t seen = 0;   // bit t: a unit with tag t is on the course
};

/// The units on the course in one pass over the scene (the first child with a tag is the one
/// the world uses), deadly ones first so that a crowded frame never drops one of them.
void collectUnits(const SceneGame& game, CourseUnits* out);

}  // namespace tl::autoplay
