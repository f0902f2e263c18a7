// Particle emitter: the radial burst preset, simulated in engine time with its own generator.
#include "engine/core/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/draw_context.h"
#include "engine/core/portable_math.h"
#include "engine/core/texture_cache.h"

namespace tl::engine {

namespace {
constexpr float kPi = 3.14159265358979f;

float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
}  // namespace

// Only the colours are set here, mid grey fading to black with alpha kept at 1; every other preset
// value comes from the member initialisers in the class.
ParticleSystem* ParticleSystem::createRadialBurst() {
  ParticleSystem* p = makeNode(new ParticleSystem());
  if (p == nullptr) return nullptr;
  p->startColor_ = {0.5f, 0.5f, 0.5f, 1.0f};
  p->endColor_ = {0.0f, 0.0f, 0.0f, 1.0f};
  return p;
}

// Lowering the cap cuts the newest particles off the end of the vector at once. A negative count
// becomes 0.
void ParticleSystem::setTotalParticles(int n) {
  totalParticles_ = std::max(0, n);
  if (int(particles_.size()) > totalParticles_) particles_.resize(size_t(totalParticles_));
}

void ParticleSystem::setTexture(const std::string& imagePath) {
  imagePath_ = imagePath;
  texture_ = imagePath.empty() ? nullptr : TextureCache::getInstance().addImage(imagePath);
}

float ParticleSystem::random01() {
  // xorshift32: cheap, deterministic, and separate from the game's lrand48 sequence.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the result lies in [0, 1) and never rounds up to 1.
  return float(rng_ >> 8) / float(1u << 24);
}

// The random draws run in a fixed order: angle, speed, life. Reordering them or adding one changes
// every later particle of the sequence.
void ParticleSystem::emitOne() {
  auto spread = [this](float var) { return var * (random01() * 2 - 1); };
  Particle p;
  float angle = (angle_ + spread(angleVar_)) * kPi / 180.0f;
  p.pos = {0, 0};
  p.speed = std::max(0.0f, speed_ + spread(speedVar_));
  float sine = 0, cosine = 0;
  portableSinCos(angle, &sine, &cosine);       // the C library's sin may differ between targets
  p.dir = {cosine * p.speed, sine * p.speed};  // velocity
  // The floor keeps life above zero, since draw() divides the age by it.
  p.life = std::max(0.05f, life_ + spread(lifeVar_));
  p.age = 0;
  p.radialAccel = radialAccel_;
  p.tangentialAccel = tangentialAccel_;
  particles_.push_back(p);
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  if (!isScheduled(kUpdateKey)) scheduleUpdate();
}

void ParticleSystem::update(float dt) {
  if (active_) {
    elapsed_ += dt;
    emitCarry_ += emissionRate_ * dt;
    // Whole particles are taken from the carry and the fraction waits: 62.5 per second over a dt
    // of 0.1 makes 6.25, so six now and 0.25 left over.
    while (emitCarry_ >= 1.0f) {
      emitCarry_ -= 1.0f;
      // A full system still uses up the carry, so no backlog bursts out when room appears.
      if (int(particles_.size()) < totalParticles_) emitOne();
    }
    // Ending emission leaves the living particles to run out their lives.
    if (duration_ >= 0 && elapsed_ >= duration_) active_ = false;
  }
  for (Particle& p : particles_) {
    p.age += dt;
    float len = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
    // A particle at the emitter's centre has no outward direction; the zero vector leaves it
    // gravity alone for that step and avoids dividing by zero.
    Vec2 radial = len > 0 ? Vec2(p.pos.x / len, p.pos.y / len) : Vec2();
    Vec2 tangential(-radial.y, radial.x);
    Vec2 accel = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
    p.dir = p.dir + accel * dt;
    p.pos = p.pos + p.dir * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.life; }),
                   particles_.end());
}

void ParticleSystem::draw(DrawContext& ctx, const Affine& world) const {
  Rect whole;
  if (texture_ != nullptr) whole = Rect(0, 0, float(texture_->width), float(texture_->height));
  for (const Particle& p : particles_) {
    float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
    float size = lerp(startSize_, endSize_, t) * std::fabs(world.sx);
    Vec2 c = world.apply(p.pos);
    auto channel = [&](float a, float b) {
      return uint8_t(std::lround(std::clamp(lerp(a, b, t), 0.0f, 1.0f) * 255.0f));
    };
    // Alpha is also scaled by the node's opacity, after the clamp. A colour channel going from 0.5
    // to 0 is 0.25 at half life, stored as 64.
    Color4B color{channel(startColor_.r, endColor_.r), channel(startColor_.g, endColor_.g),
                  channel(startColor_.b, endColor_.b),
                  uint8_t(std::lround(std::clamp(lerp(startColor_.a, endColor_.a, t), 0.0f, 1.0f) *
                                      ctx.opacity * 255.0f))};
    ctx.addQuad(texture_, whole, Rect(c.x - size / 2, c.y - size / 2, size, size), color, true);
  }
}

}  // namespace tl::engine
