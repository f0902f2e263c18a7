/*
 * Opens the shipped font on demand and keeps one handle per pixel size until the library is
 * destroyed. The handles belong to this class, so callers must neither close them nor use them
 * after it is gone.
 */
#include "engine/backends/sdl2/font_library.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/file_io.h"
#include "engine/core/font_metrics.h"
#include "engine/core/log.h"

namespace tl::engine {

FontLibrary::FontLibrary() {
  ttfReady_ = TTF_Init() == 0;  // counted: pairs with the TTF_Quit below
  if (!ttfReady_) logAt(LogLevel::Warn, "font: SDL_ttf failed to start: %s", TTF_GetError());
}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed while SDL_ttf is still running, so this comes before TTF_Quit.
  for (auto& entry : fonts_)
    if (entry.second) TTF_CloseFont(entry.second);
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* FontLibrary::font(float size) {
  if (!ttfReady_ || fileMissing_) return nullptr;
  // Sizes 23.6 and 24.2 both round to 24 and share one handle; 0.3 rounds to 0 and is raised to 1.
  int pixels = std::clamp(int(std::lround(size)), 1, 512);
  auto it = fonts_.find(pixels);
  if (it != fonts_.end()) return it->second;
  const std::string file = assetPath(shippedFont().file);
  TTF_Font* font = TTF_OpenFont(file.c_str(), pixels);
  if (!font) {
    logAt(LogLevel::Warn, "font: cannot open %s: %s; text is not drawn", file.c_str(),
          TTF_GetError());
    fileMissing_ = true;
    return nullptr;
  }
  fonts_.emplace(pixels, font);
  return font;
}

}  // namespace tl::engine
