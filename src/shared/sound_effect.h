// Sound effects: played once, unlooped, at pitch 1, pan 0 and gain 1, and only while sound is on.
#pragma once

namespace tl {

/// Plays the effect when g_sfx is on; does nothing otherwise.
void PlaySoundEffect(const char* path);

}  // namespace tl
