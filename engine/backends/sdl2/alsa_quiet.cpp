#include "engine/backends/sdl2/alsa_quiet.h"

#include <dlfcn.h>

namespace tl::engine {

namespace {

// ALSA's snd_lib_error_handler_t, declared here so the build needs no ALSA headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietAlsaErrors() {
  static bool done = false;
  if (done) return;
  done = true;
  // SDL opens the same library later and shares this instance, handler included; it stays loaded
  // for the life of the program so the handler never points into an unloaded library's table.
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (set) set(&ignoreAlsaError);
}

}  // namespace tl::engine
