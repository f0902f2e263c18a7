/*
 * Reads g_sfx at each call, so a changed setting applies from the next effect.
 */
#include "shared/sound_effect.h"

#include "engine/core/audio.h"
#include "record/player_record.h"

namespace tl {

void PlaySoundEffect(const char* path) {
  if (!g_sfx) return;
  engine::AudioEngine::getInstance().playEffect(path, false, 1, 0, 1);
}

}  // namespace tl
