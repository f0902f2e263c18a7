#include "effects/particle_manager.h"

namespace tl {

ParticleManager* ParticleManager::instance = nullptr;

ParticleManager* ParticleManager::getInstance() {
  if (!instance) instance = new ParticleManager();
  return instance;
}

void ParticleManager::resetForTests() {
  ParticleManager* pm = getInstance();
  pm->nextId_ = kFirstId;
  pm->timeTick_ = 0;
  pm->times_.clear();
}

void ParticleManager::initTimeTick() {}
void ParticleManager::addTimeTick(float dt) {
  (void)dt;
}
void ParticleManager::addParticle(int id) {
  (void)id;
}
void ParticleManager::garbageCollect(engine::Node* layer) {
  (void)layer;
}
void ParticleManager::showParticle(engine::Node* layer, engine::Node* sprite, engine::Color4F color,
                                   float duration, float life, float speed, float scale,
                                   const std::string& image, bool onPosition, int offsetX,
                                   int offsetY) {
  (void)layer;
  (void)sprite;
  (void)color;
  (void)duration;
  (void)life;
  (void)speed;
  (void)scale;
  (void)image;
  (void)onPosition;
  (void)offsetX;
  (void)offsetY;
}

}  // namespace tl
