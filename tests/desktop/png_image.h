// A PNG read back for a test, in one known pixel layout (ARGB8888).
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

namespace tl::desktop::test {

struct Image {
  SDL_Surface* s = nullptr;
  explicit Image(const std::string& path) {
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
      SDL_FreeSurface(loaded);
    }
  }
  ~Image() {
    if (s) SDL_FreeSurface(s);
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  /// The pixel at x, y (rows run downwards) as 0xRRGGBB.
  uint32_t at(int x, int y) const {
    return static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] & 0xFFFFFF;
  }
};

}  // namespace tl::desktop::test
