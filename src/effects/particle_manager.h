// Short particle bursts in the run scene, each tagged with an id from 1000 to 1050 and removed
// by a one-second collection once more than 3 s of the manager's clock have passed.
#pragma once

#include <map>
#include <string>

#include "engine/core/color.h"

namespace tl::engine {
class Node;
}

namespace tl {

class ParticleManager {
 public:
  static constexpr int kFirstId = 1000;
  static constexpr int kLastId = 1050;

  /// The one manager, created on first use.
  static ParticleManager* getInstance();
  /// Back to the construction state (tests).
  static void resetForTests();

  void initTimeTick();
  void addTimeTick(float dt);
  void addParticle(int id);
  void garbageCollect(engine::Node* layer);
  void showParticle(engine::Node* layer, engine::Node* sprite, engine::Color4F color,
                    float duration, float life, float speed, float scale, const std::string& image,
                    bool onPosition, int offsetX, int offsetY);

  int nextParticleId() const { return nextId_; }
  float timeTick() const { return timeTick_; }
  const std::map<int, float>& particleTimes() const { return times_; }

 private:
  ParticleManager() = default;
  static ParticleManager* instance;
  int nextId_ = kFirstId;
  float timeTick_ = 0;
  std::map<int, float> times_;
};

}  // namespace tl
