/*
 * Loads the run's sounds and images into the engine's audio and texture caches ahead of use, so
 * that a first coin or shark need not wait for its file in mid-run. SceneGame::init calls
 * PreloadResource near its end, after the scene's children are built. StartGame does not repeat
 * it, since a retry stays in the same scene object. The lists below are plain file names, walked
 * in order.
 */
#include "record/player_record.h"
#include "effects/particle_manager.h"
#include "scenes/game/scene_game.h"

namespace tl {

namespace {

constexpr const char* kEffects[] = {
    "sound/big_blowfish.wav", "sound/bubble_gun.wav", "sound/button_click.wav",
    "sound/button_fail.wav",  "sound/coin.wav",       "sound/death.wav",
    "sound/getcoin.wav",      "sound/getitem.wav",    "sound/octopus.wav",
    "sound/shell.wav",        "sound/shield_big.wav", "sound/shield_small.wav",
    "sound/small_shrimp.wav", "sound/start.wav",      "sound/thud.wav",
};

constexpr const char* kWorldImages[] = {
    "image/blowfish1.png",      "image/blowfish2.png",
    "image/blowfish_fx1.png",   "image/blowfish_fx2.png",
    "image/blowfish_fx3.png",   "image/jellyfish.png",
    "image/magnet.png",         "image/gun.png",
    "image/shield.png",         "image/shop_npc1.png",
    "image/shop_npc2.png",      "image/coin_1.png",
    "image/coin_2.png",         "image/coin_3.png",
    "image/coin_4.png",         "image/shell.png",
    "image/blackout.png",       "image/bullet.png",
    "image/equip_gun.png",      "image/equip_magnet.png",
    "image/equip_shield.png",   "image/fishdead1.png",
    "image/fishdead2.png",      "image/fishdead3.png",
    "image/magnet_effect1.png", "image/magnet_effect2.png",
    "image/seaurchin1.png",     "image/seaurchin2.png",
    "image/seaurchin3.png",     "image/seaurchin4.png",
    "image/shark1.png",         "image/shark2.png",
    "image/tree1.png",          "image/tree2.png",
    "image/octopus1.png",       "image/octopus2.png",
    "image/shrimp1.png",        "image/shrimp2.png",
    "image/shrimp_fx1.png",     "image/shrimp_fx2.png",
    "image/shrimp_fx3.png",     "image/deepfish1.png",
    "image/deepfish2.png",      "image/coinshop_bg.png",
    "image/levelup.png",        "image/newrecord.png",
};

// Kept apart from the world images because each of these is also shown once as an invisible burst.
constexpr const char* kParticleImages[] = {
    "image/particle2.png",
    "image/particle_x.png",
    "image/particle_star.png",
};

constexpr const char* kShopImages[] = {
    "image/itemshop_bg.png",         "image/itembuy_magnet.png",
    "image/itembuy_magnet_push.png", "image/itembuy_gun.png",
    "image/itembuy_gun_push.png",    "image/itembuy_shield.png",
    "image/itembuy_shield_push.png", "image/close.png",
    "image/btn_coinshop.png",        "image/btn_coinshop_push.png",
};

}  // namespace

// Passes this scene to the particle manager for the warm-up bursts, so the layer must already be
// initialised when it is called.
void SceneGame::PreloadResource() {
  engine::AudioEngine& audio = engine::AudioEngine::getInstance();
  // The same path that StartGame later plays in a loop; the two strings have to stay equal.
  audio.preloadBackgroundMusic("sound/bgm_bubble.wav");
  if (g_sfx) audio.pauseBackgroundMusic();
  for (const char* effect : kEffects) audio.preloadEffect(effect);

  engine::TextureCache& textures = engine::TextureCache::getInstance();
  for (const char* image : kWorldImages) textures.addImage(image);

  // Invisible bursts (scale 0) so the particle images are warm before the first real one.
  for (const char* image : kParticleImages) {
    // The texture is in the cache before showParticle is given the same file name.
    textures.addImage(image);
    ParticleManager::getInstance()->showParticle(this, nullptr, {0, 0, 1, 1}, 0.1f, 0.1f, 200, 0,
                                                 image, true, 0, 0);
  }

  for (const char* image : kShopImages) textures.addImage(image);
}

}  // namespace tl
