/*
 * Turns a font family name and a size into an open SDL_ttf font, and measures lines of text with
 * it. A request checks two caches in turn: open handles by family and pixel size, then file paths
 * by family. Only when both miss does it search through fontconfig, first for the family itself
 * and then for the fallback. Failures are cached like successes, so a missing family is searched
 * for once per library object.
 */
#include "engine/backends/sdl2/system_font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace tl::engine {

namespace {

// The matched font's file when its family really is the one asked for (fontconfig always
// answers with something, so the family has to be checked).
std::string exactFamilyFile(FcConfig* config, const std::string& family) {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  if (!pattern) return {};
  // Both substitutions come before FcFontMatch, which expects a pattern with the configured rules
  // and defaults already filled in.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match) {
    FcChar8* found = nullptr;
    FcChar8* path = nullptr;
    // A font can carry several family names, so each is compared, ignoring case: "dejavu sans"
    // accepts "DejaVu Sans".
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &found) == FcResultMatch; ++i) {
      if (strcasecmp(reinterpret_cast<const char*>(found), family.c_str()) == 0 &&
          FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        // The path belongs to the match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
        break;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

}  // namespace

std::string findFontFile(const std::string& family) {
  // A configuration of our own, released after the lookup, so nothing stays allocated.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    logAt(LogLevel::Warn, "font: fontconfig cannot start; text is not drawn");
    return {};
  }
  std::string file = exactFamilyFile(config, family);
  std::string fallback = file.empty() ? exactFamilyFile(config, kFallbackFontFamily) : "";
  FcConfigDestroy(config);
  if (!file.empty()) {
    logAt(LogLevel::Info, "font: \"%s\" is %s", family.c_str(), file.c_str());
    return file;
  }
  if (!fallback.empty()) {
    logAt(LogLevel::Info, "font: \"%s\" is not installed, using \"%s\" (%s)", family.c_str(),
          kFallbackFontFamily, fallback.c_str());
  } else {
    logAt(LogLevel::Warn, "font: neither \"%s\" nor \"%s\" is installed; text is not drawn",
          family.c_str(), kFallbackFontFamily);
  }
  return fallback;
}

FontLibrary::FontLibrary() {
  ttfReady_ = TTF_Init() == 0;  // counted: pairs with the TTF_Quit below
  if (!ttfReady_) logAt(LogLevel::Warn, "font: SDL_ttf failed to start: %s", TTF_GetError());
}

FontLibrary::~FontLibrary() {
  // Fonts must be closed before TTF_Quit; null entries are remembered failures.
  for (auto& entry : fonts_)
    if (entry.second) TTF_CloseFont(entry.second);
  fonts_.clear();
  if (ttfReady_) TTF_Quit();
}

TTF_Font* FontLibrary::font(const std::string& family, float size) {
  if (!ttfReady_) return nullptr;
  // Sizes that round alike share one handle: 15.6 and 16.2 both give 16, while 0.2 is raised to 1
  // and 900 lowered to 512.
  int pixels = std::clamp(int(std::lround(size)), 1, 512);
  auto key = std::make_pair(family, pixels);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  auto fileIt = files_.find(family);
  if (fileIt == files_.end()) fileIt = files_.emplace(family, findFontFile(family)).first;
  TTF_Font* font = nullptr;
  if (!fileIt->second.empty()) {
    font = TTF_OpenFont(fileIt->second.c_str(), pixels);
    if (!font)
      logAt(LogLevel::Warn, "font: cannot open %s: %s", fileIt->second.c_str(), TTF_GetError());
  }
  fonts_.emplace(key, font);
  return font;
}

Size FontLibrary::measure(const std::string& text, const std::string& family, float size) {
  if (text.empty()) return {0, 0};
  TTF_Font* f = font(family, size);
  int w = 0, h = 0;
  // A failed measurement also falls through to the estimate: ten ASCII characters at size 20 give
  // 120 by 24.
  if (f && TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0) return {float(w), float(h)};
  // No font: a plausible box so layouts still work.
  return {size * 0.6f * float(text.size()), size * 1.2f};
}

}  // namespace tl::engine
