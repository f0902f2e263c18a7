// SDL2 render backend: draws the engine's draw list with SDL_Renderer into a canvas of the
// design size, which is then stretched to the window (exact fit) or kept off screen.
//
// Implemented: textured quads with source cropping (progress bars), tint and opacity, mirrored
// quads (negative sizes), plain coloured rectangles, additive quads (particles); text lines in
// the shipped font through SDL_ttf, scaled into the rectangle the core laid out, with an
// outline when asked, cached while their text, size and colours stay the same; PNG screenshots
// of the canvas at the design size.
// Missing: rotation (the engine has none), shaders, texture atlases.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/backends/sdl2/system_font.h"
#include "engine/core/backend.h"

struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
struct SDL_Window;

namespace tl::engine {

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
  SDL_Texture* textureFor(uint32_t id);
  void drawQuad(const struct DrawItem& item);
  void drawText(const struct DrawItem& item);
  void dropUnusedText();

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* ownedSurface_ = nullptr;  // off-screen target of an owned software renderer
  bool ownsRenderer_ = false;
  bool present_ = false;
  Size design_;
  SDL_Texture* canvas_ = nullptr;
  std::unordered_map<uint32_t, SDL_Texture*> textures_;  // by Texture::id; nullptr: undecodable
  std::unordered_map<std::string, CachedText> textCache_;
  FontLibrary fonts_;
  uint64_t frame_ = 0;
};

}  // namespace tl::engine
