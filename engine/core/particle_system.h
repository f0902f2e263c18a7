// Particle emitter. The radial burst preset sprays particles outwards from one point in every
// direction. Particles use their own random generator, never the game's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/node.h"

namespace tl::engine {

struct Texture;

// Positions are relative to the node and go through its world transform only in draw(), so moving
// the node carries along the particles already in flight.
class ParticleSystem : public Node {
 public:
  /// The radial burst preset: endless until a duration is set; 250 particles of life 4 s.
  static ParticleSystem* createRadialBurst();
  // Colours and sizes are read at draw time, so a change shows on living particles too.
  void setStartColor(Color4F c) { startColor_ = c; }
  Color4F getStartColor() const { return startColor_; }
  void setEndColor(Color4F c) { endColor_ = c; }
  Color4F getEndColor() const { return endColor_; }
  // Angle, speed and life, with their variances, are read at birth and affect new particles only.
  void setAngle(float degrees) { angle_ = degrees; }
  float getAngle() const { return angle_; }
  void setAngleVar(float degrees) { angleVar_ = degrees; }
  // Read on every step, so a change bends the paths of living particles as well.
  void setGravity(Vec2 g) { gravity_ = g; }
  Vec2 getGravity() const { return gravity_; }
  /// Seconds of emission; -1 emits for ever.
  void setDuration(float d) { duration_ = d; }
  float getDuration() const { return duration_; }
  void setLife(float l) { life_ = l; }
  float getLife() const { return life_; }
  void setLifeVar(float l) { lifeVar_ = l; }
  void setSpeed(float s) { speed_ = s; }
  float getSpeed() const { return speed_; }
  void setSpeedVar(float s) { speedVar_ = s; }
  void setStartSize(float s) { startSize_ = s; }
  void setEndSize(float s) { endSize_ = s; }
  void setTotalParticles(int n);
  void setEmissionRate(float perSecond) { emissionRate_ = perSecond; }
  void setTexture(const std::string& imagePath);
  const std::string& getTextureImage() const { return imagePath_; }
  /// Still emitting.
  bool isActive() const { return active_; }
  // Can stay above 0 after isActive() turns false; the effect has finished once both are down.
  int getParticleCount() const { return int(particles_.size()); }

  void update(float dt) override;
  void onEnter() override;
  void draw(DrawContext& ctx, const Affine& world) const override;
  const char* typeName() const override { return "ParticleSystem"; }

 protected:
  ParticleSystem() = default;
  // dir is the velocity, already multiplied by speed, and changes each step; speed keeps the value
  // from birth.
  struct Particle {
    Vec2 pos, dir;
    float speed, life, age;
    float radialAccel, tangentialAccel;
  };
  float random01();
  void emitOne();
  Color4F startColor_{1, 1, 1, 1}, endColor_{1, 1, 1, 0};
  float angle_ = 90, angleVar_ = 360;
  Vec2 gravity_;
  float duration_ = -1, elapsed_ = 0;
  float life_ = 4, lifeVar_ = 1;
  float speed_ = 80, speedVar_ = 10;
  // Negative pulls particles back towards the emitter; a positive tangential value pushes them a
  // quarter turn from outwards, from (1, 0) towards (0, 1).
  float radialAccel_ = -60, tangentialAccel_ = 15;
  float startSize_ = 30, endSize_ = 30;
  int totalParticles_ = 250;
  // 250 particles over a mean life of 4 s is 62.5 per second, which holds the count near the cap.
  float emissionRate_ = 250.0f / 4.0f, emitCarry_ = 0;
  bool active_ = true;
  std::string imagePath_;
  const Texture* texture_ = nullptr;
  std::vector<Particle> particles_;
  // Must not be 0, from which the xorshift never leaves. The fixed seed gives each new emitter the
  // same sequence.
  uint32_t rng_ = 0x9E3779B9u;
};

}  // namespace tl::engine
