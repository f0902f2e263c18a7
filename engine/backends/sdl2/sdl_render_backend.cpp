#include "engine/backends/sdl2/sdl_render_backend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/draw_list.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/core/texture_cache.h"

namespace tl::engine {

namespace {

// The outline in whole pixels at the size the text is rendered (0: none).
int outlinePixels(const DrawItem& item) {
  if (item.outlineWidth <= 0) return 0;
  return std::clamp(int(std::lround(item.outlineWidth)), 1, 64);
}

bool imageReady() {
  static const bool ready = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  return ready;
}

constexpr Uint32 kCanvasFormat = SDL_PIXELFORMAT_ARGB8888;

// Lets go of the cached textures that the frame just drawn did not use.
template <class Cache>
void dropUndrawn(Cache& cache, uint64_t frame) {
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.lastFrame != frame) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

std::string textKey(const DrawItem& item) {
  const auto rgb = [](Color4B c) { return std::to_string((c.r << 16) | (c.g << 8) | c.b); };
  std::string key = std::to_string(std::lround(item.fontSize));
  key += '\x1f';
  key += rgb(item.color);
  if (item.outlineWidth > 0) {
    key += '\x1f';
    key += std::to_string(outlinePixels(item));
    key += '\x1f';
    key += rgb(item.outlineColor);
  }
  key += '\x1f';
  key += item.text;
  return key;
}

// The text in its fill colour over the same text drawn with an outline of `pad` pixels, which
// SDL_ttf makes `pad` pixels larger on every side.
SDL_Surface* outlinedText(TTF_Font* font, const DrawItem& item, int pad) {
  SDL_Color fill{item.color.r, item.color.g, item.color.b, 255};
  SDL_Surface* inner = TTF_RenderUTF8_Blended(font, item.text.c_str(), fill);
  if (!inner || pad == 0) return inner;
  SDL_Color edge{item.outlineColor.r, item.outlineColor.g, item.outlineColor.b, 255};
  TTF_SetFontOutline(font, pad);
  SDL_Surface* outer = TTF_RenderUTF8_Blended(font, item.text.c_str(), edge);
  TTF_SetFontOutline(font, 0);
  if (outer) {
    SDL_Rect at{pad, pad, inner->w, inner->h};
    SDL_SetSurfaceBlendMode(inner, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(inner, nullptr, outer, &at);
  }
  SDL_FreeSurface(inner);
  return outer;
}

}  // namespace

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, bool presentToWindow, Size design)
    : renderer_(renderer), present_(presentToWindow), design_(design) {
  imageReady();
  if (!renderer_) return;
  // Smooth stretching of sprites and of the canvas over a window of another size.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  canvas_ = SDL_CreateTexture(renderer_, kCanvasFormat, SDL_TEXTUREACCESS_TARGET,
                              int(design_.width), int(design_.height));
  if (!canvas_) logAt(LogLevel::Error, "render: cannot create the canvas: %s", SDL_GetError());
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createOffscreen(Size design) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, int(design.width), int(design.height),
                                                        32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    logAt(LogLevel::Error, "render: cannot create the off-screen surface: %s", SDL_GetError());
    return std::make_unique<SdlRenderBackend>(nullptr, false, design);
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    logAt(LogLevel::Error, "render: cannot create the software renderer: %s", SDL_GetError());
    SDL_FreeSurface(surface);
    return std::make_unique<SdlRenderBackend>(nullptr, false, design);
  }
  auto backend = std::make_unique<SdlRenderBackend>(renderer, false, design);
  backend->ownedSurface_ = surface;
  backend->ownsRenderer_ = true;
  return backend;
}

SdlRenderBackend::~SdlRenderBackend() {
  for (auto& entry : textCache_) SDL_DestroyTexture(entry.second.texture);
  for (auto& entry : textures_) {
    if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
    if (entry.second.pixels) SDL_FreeSurface(entry.second.pixels);
  }
  for (auto& entry : scaled_) SDL_DestroyTexture(entry.second.texture);
  if (canvas_) SDL_DestroyTexture(canvas_);
  if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
  if (ownedSurface_) SDL_FreeSurface(ownedSurface_);
}

// An image without alpha is converted to the canvas's own format once, so copying it is a plain
// row copy; its pixels are kept for copies scaled to the sizes it is drawn at.
SdlRenderBackend::Image SdlRenderBackend::decode(const Texture& source) {
  Image image;
  SDL_RWops* rw = SDL_RWFromConstMem(source.bytes.data(), int(source.bytes.size()));
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!surface) {
    logAt(LogLevel::Warn, "render: cannot decode %s: %s", source.path.c_str(), IMG_GetError());
    return image;
  }
  image.opaque = !SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !SDL_HasColorKey(surface);
  if (image.opaque) {
    image.pixels = SDL_ConvertSurfaceFormat(surface, kCanvasFormat, 0);
    if (image.pixels) SDL_SetSurfaceBlendMode(image.pixels, SDL_BLENDMODE_NONE);
  }
  image.texture = SDL_CreateTextureFromSurface(renderer_, image.pixels ? image.pixels : surface);
  SDL_FreeSurface(surface);
  if (!image.texture) {
    logAt(LogLevel::Warn, "render: cannot load %s: %s", source.path.c_str(), SDL_GetError());
    if (image.pixels) SDL_FreeSurface(image.pixels);
    return {};
  }
  SDL_SetTextureBlendMode(image.texture, SDL_BLENDMODE_BLEND);
  return image;
}

const SdlRenderBackend::Image& SdlRenderBackend::imageFor(uint32_t id) {
  auto it = textures_.find(id);
  if (it != textures_.end()) return it->second;
  Image image;
  const Texture* source = TextureCache::getInstance().byId(id);
  if (source && !source->bytes.empty())
    image = decode(*source);
  else
    logAt(LogLevel::Warn, "render: no image data for texture %u", id);
  return textures_.emplace(id, image).first->second;  // a failure is remembered, logged once
}

// The opaque image scaled once (bilinear, as the renderer would every frame) to a whole-pixel
// size it is drawn at: the scrolling background is stretched to 648 rows in every frame.
SDL_Texture* SdlRenderBackend::scaledCopy(uint32_t id, const Image& image, int w, int h) {
  const uint64_t key = (uint64_t(id) << 32) | (uint64_t(w) << 16) | uint64_t(h);
  auto it = scaled_.find(key);
  if (it == scaled_.end()) {
    SDL_Texture* texture = nullptr;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kCanvasFormat);
    if (target && SDL_SoftStretchLinear(image.pixels, nullptr, target, nullptr) == 0)
      texture = SDL_CreateTextureFromSurface(renderer_, target);
    if (target) SDL_FreeSurface(target);
    it = scaled_.emplace(key, CachedScaled{texture, 0}).first;
  }
  it->second.lastFrame = frame_;
  return it->second.texture;
}

// Design rectangles have their origin at the bottom left with y up; SDL's is top left, y down.
// A negative size (a mirrored node) becomes a flip.
static SDL_FRect toScreen(const Rect& r, float designHeight, int* flip) {
  float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  *flip = SDL_FLIP_NONE;
  if (w < 0) {
    x += w;
    w = -w;
    *flip |= SDL_FLIP_HORIZONTAL;
  }
  if (h < 0) {
    y += h;
    h = -h;
    *flip |= SDL_FLIP_VERTICAL;
  }
  return {x, designHeight - (y + h), w, h};
}

// The software renderer scales a sprite that crosses the canvas edge through a temporary surface
// of its whole size (the scrolling background is twice the screen wide): cropping it to the
// canvas first keeps it on the direct path. The source is cut outward to whole texture pixels,
// so at a cut edge the picture moves by less than one texture pixel. False: nothing visible.
bool cropToCanvas(SDL_Rect* src, SDL_FRect* dest, int flip, Size canvas) {
  const float width = canvas.width, height = canvas.height;
  float left = std::max(dest->x, 0.0f), top = std::max(dest->y, 0.0f);
  float right = std::min(dest->x + dest->w, width), bottom = std::min(dest->y + dest->h, height);
  if (right <= left || bottom <= top) return false;
  if (left == dest->x && top == dest->y && right == dest->x + dest->w &&
      bottom == dest->y + dest->h)
    return true;
  float kx = src->w / dest->w, ky = src->h / dest->h;
  float cutLeft = (left - dest->x) * kx, cutRight = (dest->x + dest->w - right) * kx;
  float cutTop = (top - dest->y) * ky, cutBottom = (dest->y + dest->h - bottom) * ky;
  if (flip & SDL_FLIP_HORIZONTAL) std::swap(cutLeft, cutRight);
  if (flip & SDL_FLIP_VERTICAL) std::swap(cutTop, cutBottom);
  int x0 = src->x + int(cutLeft), x1 = src->x + src->w - int(cutRight);
  int y0 = src->y + int(cutTop), y1 = src->y + src->h - int(cutBottom);
  *src = {x0, y0, std::max(x1 - x0, 1), std::max(y1 - y0, 1)};
  *dest = {left, top, right - left, bottom - top};
  return true;
}

// Copies a texture (src null: all of it) with the crop above.
static void copyCropped(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                        SDL_FRect dest, int flip, Size canvas) {
  SDL_Rect part;
  if (src) {
    part = *src;
  } else {
    part = {0, 0, 0, 0};
    SDL_QueryTexture(texture, nullptr, nullptr, &part.w, &part.h);
  }
  if (!cropToCanvas(&part, &dest, flip, canvas)) return;
  SDL_RenderCopyExF(renderer, texture, &part, &dest, 0, nullptr, SDL_RendererFlip(flip));
}

void SdlRenderBackend::drawQuad(const DrawItem& item) {
  int flip = 0;
  SDL_FRect dest = toScreen(item.dest, design_.height, &flip);
  if (dest.w <= 0 || dest.h <= 0 || item.color.a == 0) return;
  SDL_BlendMode blend = item.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
  if (item.textureId == 0) {
    SDL_SetRenderDrawBlendMode(renderer_, blend);
    SDL_SetRenderDrawColor(renderer_, item.color.r, item.color.g, item.color.b, item.color.a);
    SDL_RenderFillRectF(renderer_, &dest);
    return;
  }
  const Image& image = imageFor(item.textureId);
  SDL_Texture* texture = image.texture;
  if (!texture) return;
  // Over an image without an alpha channel, drawn opaque, blending changes nothing but costs
  // the software renderer a slow path when it scales.
  if (blend == SDL_BLENDMODE_BLEND && item.color.a == 255 && image.opaque)
    blend = SDL_BLENDMODE_NONE;
  SDL_Rect src{int(std::lround(item.source.origin.x)), int(std::lround(item.source.origin.y)),
               int(std::lround(item.source.size.width)), int(std::lround(item.source.size.height))};
  bool whole = src.w <= 0 || src.h <= 0;  // no source rectangle: the whole image
  const bool allOf = whole || (image.pixels && src.x == 0 && src.y == 0 &&
                               src.w == image.pixels->w && src.h == image.pixels->h);
  if (blend == SDL_BLENDMODE_NONE && allOf && flip == 0 && image.pixels) {
    if (SDL_Texture* scaled = scaledToDest(item.textureId, image, dest)) {
      texture = scaled;
      whole = true;
    }
  }
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetTextureColorMod(texture, item.color.r, item.color.g, item.color.b);
  SDL_SetTextureAlphaMod(texture, item.color.a);
  copyCropped(renderer_, texture, whole ? nullptr : &src, dest, flip, design_);
}

SdlRenderBackend::CachedText SdlRenderBackend::makeText(const DrawItem& item) {
  CachedText entry;
  TTF_Font* font = fonts_.font(item.fontSize);
  if (!font) return entry;
  entry.pad = item.outlineWidth > 0 ? outlinePixels(item) : 0;
  if (SDL_Surface* surface = outlinedText(font, item, entry.pad)) {
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    entry.width = surface->w - 2 * entry.pad;
    entry.height = surface->h - 2 * entry.pad;
    SDL_FreeSurface(surface);
  }
  return entry;
}

// SDL_ttf's line differs from the core's layout by hinting and kerning: the text is scaled into
// the rectangle the core computed, its outline around it at the same scale.
void SdlRenderBackend::drawText(const DrawItem& item) {
  if (item.text.empty() || item.color.a == 0) return;
  std::string key = textKey(item);
  auto it = textCache_.find(key);
  if (it == textCache_.end()) it = textCache_.emplace(key, makeText(item)).first;
  CachedText& entry = it->second;
  entry.lastFrame = frame_;
  if (!entry.texture || entry.width <= 0 || entry.height <= 0) return;
  int flip = 0;
  SDL_FRect dest = toScreen(item.dest, design_.height, &flip);
  const float padX = float(entry.pad) * dest.w / float(entry.width);
  const float padY = float(entry.pad) * dest.h / float(entry.height);
  dest = {dest.x - padX, dest.y - padY, dest.w + 2 * padX, dest.h + 2 * padY};
  SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(entry.texture, item.color.a);
  copyCropped(renderer_, entry.texture, nullptr, dest, flip, design_);
}

// A scaled copy only pays where the image is drawn at one whole-pixel size frame after frame;
// sizes far beyond the canvas are left to the renderer rather than held in memory.
SDL_Texture* SdlRenderBackend::scaledToDest(uint32_t id, const Image& image,
                                            const SDL_FRect& dest) {
  const int w = int(std::lround(dest.w)), h = int(std::lround(dest.h));
  if (std::fabs(dest.w - float(w)) > 0.01f || std::fabs(dest.h - float(h)) > 0.01f) return nullptr;
  if (w == image.pixels->w && h == image.pixels->h) return nullptr;
  if (w <= 0 || h <= 0 || w > 0x7FFF || h > 0x7FFF) return nullptr;
  if (double(w) * h > 4.0 * design_.width * design_.height) return nullptr;
  return scaledCopy(id, image, w, h);
}

// A text that was not drawn in the last frame has changed or gone; its texture goes too, and so
// does a scaled copy of an image.
void SdlRenderBackend::dropUnusedCopies() {
  dropUndrawn(scaled_, frame_);
  dropUndrawn(textCache_, frame_);
}

void SdlRenderBackend::render(const DrawList& list) {
  if (!canvas_) return;
  ++frame_;
  SDL_SetRenderTarget(renderer_, canvas_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, list.clear.r, list.clear.g, list.clear.b, list.clear.a);
  SDL_RenderClear(renderer_);
  for (const DrawItem& item : list.items) {
    if (item.kind == DrawItem::Kind::Text)
      drawText(item);
    else
      drawQuad(item);
  }
  dropUnusedCopies();
  SDL_SetRenderTarget(renderer_, nullptr);
  if (present_) present();
}

void SdlRenderBackend::present() {
  if (!canvas_ || !present_) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, bars_.r, bars_.g, bars_.b, 255);
  SDL_RenderClear(renderer_);
  const SDL_Rect area{areaX_, areaY_, areaW_, areaH_};
  SDL_RenderCopy(renderer_, canvas_, nullptr, areaW_ > 0 && areaH_ > 0 ? &area : nullptr);
  SDL_RenderPresent(renderer_);
}

void SdlRenderBackend::setPresentArea(int x, int y, int w, int h, Color4B bars) {
  areaX_ = x;
  areaY_ = y;
  areaW_ = w;
  areaH_ = h;
  bars_ = bars;
}

namespace {

// The PNG is made in memory and written through the file seam, so a full disk or a failed
// close is seen (SDL's own file writer drops both); it goes to a temp file first and is renamed
// over the name only when whole, so a failed screenshot leaves no partial picture behind.
bool writePng(SDL_Surface* shot, const std::string& path) {
  // Room for an incompressible image: the pixels, a filter byte a row, and the zlib framing.
  std::vector<uint8_t> png(size_t(shot->h) * (size_t(shot->pitch) + 1) * 102 / 100 + 65536);
  SDL_RWops* mem = SDL_RWFromMem(png.data(), int(png.size()));
  if (!mem) return false;
  bool ok = IMG_SavePNG_RW(shot, mem, 0) == 0;
  const Sint64 size = SDL_RWtell(mem);
  SDL_RWclose(mem);
  if (!ok || size <= 0) return false;
  // A device or a folder under the name is not a picture to replace.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    SDL_SetError("it is not a regular file");
    return false;
  }
  FileIO& io = fileIO();
  errno = 0;
  std::string temp;
  const char* step = nullptr;
  if (!writeTempBeside(io, path, std::string(png.begin(), png.begin() + long(size)), &temp,
                       &step)) {
    const int error = errno;
    SDL_SetError("%s (%s)", step ? step : "write", error ? std::strerror(error) : "failed");
    return false;
  }
  if (!io.rename(temp, path)) {
    const int error = errno;
    io.remove(temp);
    SDL_SetError("rename (%s)", error ? std::strerror(error) : "failed");
    return false;
  }
  return true;
}

}  // namespace

bool SdlRenderBackend::saveScreenshot(const std::string& path) {
  if (!canvas_) return false;
  int w = int(design_.width), h = int(design_.height);
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) return false;
  SDL_SetRenderTarget(renderer_, canvas_);
  bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                 shot->pitch) == 0;
  SDL_SetRenderTarget(renderer_, nullptr);
  if (ok) {
    // The canvas is opaque by design; keep the PNG opaque even where a sprite left alpha.
    SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
    auto* px = static_cast<uint32_t*>(shot->pixels);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * (shot->pitch / 4) + x] |= 0xFF000000u;
    ok = writePng(shot, path);
  }
  if (!ok) logAt(LogLevel::Warn, "screenshot: cannot write %s: %s", path.c_str(), SDL_GetError());
  SDL_FreeSurface(shot);
  return ok;
}

}  // namespace tl::engine
