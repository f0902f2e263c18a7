// SDL2 render backend: draws the engine's draw list with SDL_Renderer into a canvas of the
// design size, which is then shown in the window (stretched, or in an area the platform chose
// with bars around it) or kept off screen.
//
// Implemented: textured quads with source cropping (progress bars), tint and opacity, mirrored
// quads (negative sizes), plain coloured rectangles, additive quads (particles); text lines in
// the shipped font through SDL_ttf, scaled into the rectangle the core laid out, with an
// outline when asked, cached while their text, size and colours stay the same; PNG screenshots
// of the canvas at the design size. Images without alpha are kept in the canvas format and,
// where drawn at a steady whole-pixel size, scaled once to it instead of every frame.
// Missing: rotation (the engine has none), shaders, texture atlases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/backends/sdl2/font_library.h"
#include "engine/core/backend.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;

namespace tl::engine {

struct Texture;

/// Cuts a copy of src to dest (flip: SDL_RendererFlip bits) down to the part inside a canvas of
/// that size, so the software renderer never scales through a temporary surface; false when
/// nothing is visible.
bool cropToCanvas(SDL_Rect* src, SDL_FRect* dest, int flip, Size canvas);

class SdlRenderBackend : public RenderBackend {
 public:
  /// Draws through an existing renderer (not owned). With presentToWindow each frame is also
  /// stretched over the renderer's window and presented.
  SdlRenderBackend(SDL_Renderer* renderer, bool presentToWindow, Size design = {1024, 640});
  /// A software renderer on an off-screen surface: no window and no display needed.
  static std::unique_ptr<SdlRenderBackend> createOffscreen(Size design = {1024, 640});
  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  /// The canvas exists (false when SDL could not make it; render then does nothing).
  bool isReady() const { return canvas_ != nullptr; }
  void render(const DrawList& list) override;
  bool saveScreenshot(const std::string& path) override;
  /// Shows the last canvas again (after a resize or an expose, without a new frame).
  void present();
  /// Where present() puts the canvas in the renderer's output (pixels, origin top left); the rest
  /// is filled with the bars colour. An empty area (the default) stretches it over the output.
  void setPresentArea(int x, int y, int w, int h, Color4B bars);
  /// Scaled copies of images now kept (tests).
  size_t scaledCopyCount() const {
    size_t n = 0;
    for (const auto& entry : scaled_) n += entry.second.texture != nullptr;
    return n;
  }
  /// Text textures now cached (tests).
  size_t cachedTextCount() const { return textCache_.size(); }

 private:
  struct CachedText {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // of the text alone, in rendered pixels
    int pad = 0;                // outline pixels around it in the texture
    uint64_t lastFrame = 0;
  };
  CachedText makeText(const struct DrawItem& item);
  struct Image {
    SDL_Texture* texture = nullptr;  // nullptr: undecodable
    bool opaque = false;             // no alpha channel: drawn without blending at full opacity
    SDL_Surface* pixels = nullptr;   // an opaque image's pixels, in the canvas format
  };
  struct CachedScaled {
    SDL_Texture* texture = nullptr;
    uint64_t lastFrame = 0;
  };
  Image decode(const struct Texture& source);
  const Image& imageFor(uint32_t id);
  SDL_Texture* scaledCopy(uint32_t id, const Image& image, int w, int h);
  SDL_Texture* scaledToDest(uint32_t id, const Image& image, const SDL_FRect& dest);
  void drawQuad(const struct DrawItem& item);
  void drawText(const struct DrawItem& item);
  void dropUnusedCopies();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* ownedSurface_ = nullptr;  // off-screen target of an owned software renderer
  bool ownsRenderer_ = false;
  bool present_ = false;
  Size design_;
  int areaX_ = 0, areaY_ = 0, areaW_ = 0, areaH_ = 0;
  Color4B bars_{0, 0, 0, 255};
  SDL_Texture* canvas_ = nullptr;
  std::unordered_map<uint32_t, Image> textures_;       // by Texture::id
  std::unordered_map<uint64_t, CachedScaled> scaled_;  // by id, width and height
  std::unordered_map<std::string, CachedText> textCache_;
  FontLibrary fonts_;
  uint64_t frame_ = 0;
};

}  // namespace tl::engine
