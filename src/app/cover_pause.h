// When a platform's page or window covers the game (a hint, a settings panel, a hidden page, a
// phone call taking the sound), a run in progress must not go on unseen: it is paused the way the
// back key pauses it, and the player resumes it from the pause screen.
#pragma once

namespace tl {

/// Pauses the run in progress, now, as the back key would; true when one was paused. Anything
/// else (no run, a run not yet started, over, or already paused) is left as it is.
bool pauseRunForCover();

}  // namespace tl
