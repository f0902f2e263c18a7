// Fonts for SDL_ttf: every family the game asks for ("Gurmukhi MN" or any other) is the font the
// game ships, opened from the assets once per pixel size.
//
// Implemented: one open TTF_Font per pixel size, a log line when the font file cannot be opened.
// Missing: styles (bold, italic) and other families; measuring (the core's font metrics do that).
#pragma once

#include <map>
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace tl::engine {

class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  /// The shipped font open at the size (rounded to whole pixels), or nullptr when it cannot be.
  TTF_Font* font(float size);

 private:
  bool ttfReady_ = false;
  bool fileMissing_ = false;  // logged once, then no more attempts
  std::map<int, TTF_Font*> fonts_;
};

}  // namespace tl::engine
