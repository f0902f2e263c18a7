// Keeps ALSA from printing its own errors to stderr. Where there is no sound card, SDL's probe of
// ALSA makes the library print a dozen lines; the backend already says so in one.
#pragma once

namespace tl::engine {

/// Before the audio device opens: routes ALSA's error printing to nowhere, if the ALSA library
/// is installed (nothing happens otherwise). Real sound is unaffected. Idempotent.
void quietAlsaErrors();

}  // namespace tl::engine
