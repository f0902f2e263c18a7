// System fonts for SDL_ttf: finds a font file by family name through fontconfig and keeps one
// open TTF_Font per pixel size.
//
// Implemented: family lookup with a Debian fallback (DejaVu Sans), logged once per family;
// measuring a UTF-8 line at the design size.
// Missing: styles (bold, italic) and per-glyph fallback between families.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/core/geometry.h"

typedef struct _TTF_Font TTF_Font;

namespace tl::engine {

/// Font file for a family: the family itself when fontconfig knows it, else the fallback
/// family's file; empty when neither is installed.
std::string findFontFile(const std::string& family);

/// The fallback family used when the game's font is not installed.
constexpr const char* kFallbackFontFamily = "DejaVu Sans";

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// The open font of the family at the size (rounded to whole pixels), or nullptr.
  TTF_Font* font(const std::string& family, float size);
  /// Width and height of one line as it would be rendered; an estimate when no font exists.
  Size measure(const std::string& text, const std::string& family, float size);

 private:
  bool ttfReady_ = false;
  std::map<std::string, std::string> files_;  // family -> file ("" when none)
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

}  // namespace tl::engine
