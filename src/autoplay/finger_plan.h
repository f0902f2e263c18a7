// Autoplay's steering: the fish only rises or sinks 7 a frame, and the finger decides which, so
// steering is a search over finger plans. A backward pass over (frame, height) finds for every
// reachable height the best that can still follow it, and this frame's finger takes the better
// of its two moves. The units on the course move exactly as the world moves them. What has not
// entered yet is unknown, so a resting height from where every lane is soon in reach is worth a
// little.
#pragma once

#include <cstdint>
#include <vector>

#include "autoplay/course_units.h"
#include "engine/core/geometry.h"

namespace tl {
class SceneGame;
}

namespace tl::autoplay {

/// The fish as the plan needs it.
struct FishView {
  engine::Rect box;
  float y0, cx;
  int shield;
  // A shield keeps deadly contacts harmless up to the frame its timer runs out, then the fish
  // drops back to the scale it had before: its size from then on.
  float baseW, baseH;
  float W, H;
};
FishView viewFish(const SceneGame& game);

/// What a plan was made for: the units on the course (shells aside), the fish's scale, the
/// shield, the coins the shop keeper is worth, the course speed and the scene.
uint64_t courseKey(const SceneGame& game, uint64_t seen);

/// The last finger plan: for each frame since it was made and each height it reaches, whether
/// the finger is down. Followed while the course holds what the plan was made for.
class FingerPlan {
 public:
  /// A plan counts world frames: one that missed a frame is stale.
  void forget() { age_ = -1; }
  /// This frame's finger from the kept plan, when the course still has key, the fish is where
  /// the plan put it and the plan is young; false when a new plan is needed.
  bool follow(uint64_t key, float y0, bool* down);
  /// Works out and keeps a new plan (units' jellyfish rise is used up); this frame's finger.
  bool make(const FishView& fish, int scrollSpeed, int scoreTickCounter, CourseUnits& units,
            uint64_t key);

 private:
  std::vector<uint8_t> policy_;
  uint64_t key_ = 0;
  float y0_ = 0;
  int lo_ = 0;
  int levels_ = 0;
  int horizon_ = 0;
  int age_ = -1;
};

}  // namespace tl::autoplay
