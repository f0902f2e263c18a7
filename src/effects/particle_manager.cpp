/*
 * Shows particle bursts and takes them down by age. showParticle adds a burst to the layer with
 * the next id as its tag and notes the clock in times_; garbageCollect later compares those times
 * with the clock and removes expired bursts by tag. The clock advances only through addTimeTick,
 * so without those calls nothing expires.
 */
#include "effects/particle_manager.h"

#include "engine/core/comfort_settings.h"
#include "engine/core/particle_system.h"
#include "record/player_record.h"

namespace tl {

namespace {

constexpr int kParticleZ = 9;
constexpr float kExpirySeconds = 3.0f;
// Far enough ahead that a collected id is not considered again until it is reused.
constexpr float kRetiredOffset = 1000.0f;
// Reduced flashing: a burst of half the particles at under half the brightness.
constexpr float kSoftAlpha = 0.4f;
constexpr float kSoftEmission = 0.5f;
constexpr float kBurstEmissionRate = 250.0f / 4.0f;
constexpr int kBurstParticles = 250;

}  // namespace

ParticleManager* ParticleManager::instance = nullptr;

ParticleManager* ParticleManager::getInstance() {
  if (instance == nullptr) instance = new ParticleManager();
  return instance;
}

void ParticleManager::resetForTests() {
  ParticleManager* manager = getInstance();
  manager->nextId_ = kFirstId;
  manager->timeTick_ = 0;
  manager->times_.clear();
}

// Restarts the clock alone: nextId_ keeps counting and times_ keeps its entries.
void ParticleManager::initTimeTick() {
  timeTick_ = 0;
}

void ParticleManager::addTimeTick(float dt) {
  timeTick_ += dt;
}

void ParticleManager::addParticle(int id) {
  times_[id] = timeTick_;
}

void ParticleManager::garbageCollect(engine::Node* layer) {
  for (auto& [id, shownAt] : times_) {
    // Strictly more: a burst shown at 10 s is still kept at 13 s and goes at the first collection
    // after that.
    if (timeTick_ - shownAt > kExpirySeconds) {
      if (layer != nullptr) layer->removeChildByTag(id, true);
      // The entry is dated ahead, not erased, which would invalidate the loop's iterator.
      // Collected at 14 s it becomes 1014, so its age is negative and later passes skip it;
      // addParticle overwrites it when the id comes round again.
      shownAt = timeTick_ + kRetiredOffset;
    }
  }
}

void ParticleManager::showParticle(engine::Node* layer, engine::Node* sprite, engine::Color4F color,
                                   float duration, float life, float speed, float scale,
                                   const std::string& image, bool onPosition, int offsetX,
                                   int offsetY) {
  // With effects off no id is used up and no time is recorded.
  if (!g_fx) return;
  // After 1050 comes 1000 again, so the 52nd burst takes over the id of the first.
  if (nextId_ > kLastId) nextId_ = kFirstId;
  // A recycled id never names two nodes.
  if (layer != nullptr) layer->removeChildByTag(nextId_, true);

  engine::ParticleSystem* burst = engine::ParticleSystem::createRadialBurst();
  // Scales the local copy of the start colour, so this must come before setStartColor. The burst
  // drops from 250 particles to 125 and from 62.5 a second to 31.25; otherwise the factory's own
  // rate, total and end colour stay.
  if (engine::comfortSettings().reducedFlash) {
    color.a *= kSoftAlpha;
    engine::Color4F end = burst->getEndColor();
    end.a *= kSoftAlpha;
    burst->setEndColor(end);
    burst->setEmissionRate(kBurstEmissionRate * kSoftEmission);
    burst->setTotalParticles(int(kBurstParticles * kSoftEmission));
  }
  burst->setStartColor(color);
  burst->setAngle(0);
  burst->setGravity({0, 0});
  burst->setDuration(duration);
  burst->setLife(life);
  if (sprite != nullptr) {
    const engine::Vec2 at = sprite->getPosition();
    // Without onPosition the burst moves left by half the sprite's width: a sprite 60 wide at x
    // 200 with offsetX 5 puts it at 175.
    const float shift = onPosition ? 0 : sprite->getBoundingBox().size.width / 2;
    burst->setPosition(at.x - shift + offsetX, at.y + offsetY);
  }
  burst->setSpeed(speed);
  burst->setScale(scale);
  burst->setTexture(image);
  burst->setTag(nextId_);
  if (layer != nullptr) layer->addChild(burst, kParticleZ, nextId_);

  addParticle(nextId_);
  ++nextId_;
}

}  // namespace tl
