// One rendered frame of the busy late stage with the SDL software renderer off screen, and the
// same sprites drawn with bare SDL calls in the same run (the floor our backend is held to).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/bench_support.h"
#include "engine/backends/sdl2/font_library.h"
#include "engine/backends/sdl2/sdl_render_backend.h"
#include "engine/core/engine.h"
#include "engine/core/texture_cache.h"
#include "scenes/game/scene_game.h"

namespace {

using tl::bench::Session;
using tl::engine::DrawItem;
using tl::engine::DrawList;

constexpr int kWidth = 1024;
constexpr int kHeight = 640;

/// The busy scene of the world frame benchmark, drawn by our SDL backend off screen. The
/// backend is made first, as in the game.
class BusyRender {
 public:
  explicit BusyRender(int stage) : backend_(tl::engine::SdlRenderBackend::createOffscreen()) {
    tl::engine::Director::getInstance()->setRenderBackend(backend_->isReady() ? backend_.get()
                                                                              : nullptr);
    game_ = session_.runScene(stage);
    session_.makeBusy(*game_);
    for (int i = 0; i < 120; ++i) session_.tick();
    Session::keepBusy(*game_);
  }
  bool ready() const { return backend_->isReady() && game_ && !game_->isGameOver; }
  tl::SceneGame& game() { return *game_; }
  Session& session() { return session_; }

 private:
  std::unique_ptr<tl::engine::SdlRenderBackend> backend_;  // outlives the session's scenes
  Session session_;
  tl::SceneGame* game_ = nullptr;
};

/// A hand-written SDL loop over a fixed draw list: every texture and text decoded once up
/// front, then per frame a clear, one copy or fill per item with its blend and tint, a present.
/// Plain, it passes the list's rectangles as they are; likeOurs also makes our backend's two
/// choices up front (crop to the canvas, no blending of opaque images), leaving only SDL's work.
class BareSdl {
 public:
  BareSdl(const DrawList& list, bool likeOurs) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) return;
    clear_ = list.clear;
    tl::engine::FontLibrary fonts;
    for (const DrawItem& item : list.items) {
      if (item.color.a == 0) continue;
      Op op;
      op.flip = SDL_FLIP_NONE;
      float x = item.dest.origin.x, y = item.dest.origin.y;
      float w = item.dest.size.width, h = item.dest.size.height;
      if (w < 0) {
        x += w;
        w = -w;
        op.flip = SDL_RendererFlip(op.flip | SDL_FLIP_HORIZONTAL);
      }
      if (h < 0) {
        y += h;
        h = -h;
        op.flip = SDL_RendererFlip(op.flip | SDL_FLIP_VERTICAL);
      }
      op.dst = {int(std::lround(x)), int(std::lround(kHeight - (y + h))), int(std::lround(w)),
                int(std::lround(h))};
      if (op.dst.w <= 0 || op.dst.h <= 0) continue;
      op.color = item.color;
      op.blend = item.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
      if (item.kind == DrawItem::Kind::Text) {
        op.texture = textTexture(fonts, item);
        op.tint = false;
        op.blend = SDL_BLENDMODE_BLEND;
      } else if (item.textureId != 0) {
        op.texture = imageTexture(item.textureId);
        op.src = {int(std::lround(item.source.origin.x)), int(std::lround(item.source.origin.y)),
                  int(std::lround(item.source.size.width)),
                  int(std::lround(item.source.size.height))};
        op.whole = op.src.w <= 0 || op.src.h <= 0;
      }
      if (item.kind == DrawItem::Kind::Text || item.textureId != 0) {
        if (!op.texture) continue;
      }
      if (likeOurs && op.texture && !crop(&op)) continue;
      ops_.push_back(op);
    }
  }
  ~BareSdl() {
    for (SDL_Texture* t : owned_) SDL_DestroyTexture(t);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ready() const { return renderer_ != nullptr; }

  void drawFrame() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
    for (const Op& op : ops_) {
      if (!op.texture) {
        SDL_SetRenderDrawBlendMode(renderer_, op.blend);
        SDL_SetRenderDrawColor(renderer_, op.color.r, op.color.g, op.color.b, op.color.a);
        SDL_RenderFillRect(renderer_, &op.dst);
        continue;
      }
      SDL_SetTextureBlendMode(op.texture, op.blend);
      if (op.tint) SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
      SDL_SetTextureAlphaMod(op.texture, op.color.a);
      const SDL_Rect* src = op.whole ? nullptr : &op.src;
      if (op.flip == SDL_FLIP_NONE)
        SDL_RenderCopy(renderer_, op.texture, src, &op.dst);
      else
        SDL_RenderCopyEx(renderer_, op.texture, src, &op.dst, 0, nullptr, op.flip);
    }
    SDL_RenderPresent(renderer_);
  }

 private:
  struct Op {
    SDL_Texture* texture = nullptr;  // null: a filled rectangle
    SDL_Rect src{};
    SDL_Rect dst{};
    bool whole = true;
    bool tint = true;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    tl::engine::Color4B color;
  };

  bool crop(Op* op) {
    int w = 0, h = 0;
    Uint32 format = 0;
    SDL_QueryTexture(op->texture, &format, nullptr, &w, &h);
    if (op->whole) op->src = {0, 0, w, h};
    op->whole = false;
    SDL_FRect dest{float(op->dst.x), float(op->dst.y), float(op->dst.w), float(op->dst.h)};
    if (!tl::engine::cropToCanvas(&op->src, &dest, op->flip, {float(kWidth), float(kHeight)}))
      return false;
    op->dst = {int(dest.x), int(dest.y), int(dest.w), int(dest.h)};
    if (op->blend == SDL_BLENDMODE_BLEND && op->color.a == 255 && !SDL_ISPIXELFORMAT_ALPHA(format))
      op->blend = SDL_BLENDMODE_NONE;
    return true;
  }

  SDL_Texture* imageTexture(uint32_t id) {
    auto it = images_.find(id);
    if (it != images_.end()) return it->second;
    SDL_Texture* texture = nullptr;
    const tl::engine::Texture* source = tl::engine::TextureCache::getInstance().byId(id);
    if (source && !source->bytes.empty()) {
      SDL_RWops* rw = SDL_RWFromConstMem(source->bytes.data(), int(source->bytes.size()));
      texture = rw ? IMG_LoadTexture_RW(renderer_, rw, 1) : nullptr;
    }
    if (texture) owned_.push_back(texture);
    images_.emplace(id, texture);
    return texture;
  }

  SDL_Texture* textTexture(tl::engine::FontLibrary& fonts, const DrawItem& item) {
    TTF_Font* font = item.text.empty() ? nullptr : fonts.font(item.fontSize);
    if (!font) return nullptr;
    SDL_Color color{item.color.r, item.color.g, item.color.b, 255};
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, item.text.c_str(), color);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (texture) owned_.push_back(texture);
    return texture;
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  tl::engine::Color4B clear_;
  std::vector<Op> ops_;
  std::unordered_map<uint32_t, SDL_Texture*> images_;
  std::vector<SDL_Texture*> owned_;
};

void countItems(benchmark::State& state, const DrawList& list) {
  long texts = 0;
  for (const DrawItem& item : list.items) texts += item.kind == DrawItem::Kind::Text;
  state.counters["items"] = double(list.items.size());
  state.counters["texts"] = double(texts);
}

/// The frame as the game draws it: the world moves on between frames (untimed), so scores,
/// fish and particles change and changed texts are rendered again.
void BM_RenderFrame(benchmark::State& state) {
  BusyRender scene(int(state.range(0)));
  if (!scene.ready()) return state.SkipWithError("no busy scene on the SDL backend");
  auto* director = tl::engine::Director::getInstance();
  for (auto _ : state) {
    director->render();
    state.PauseTiming();
    scene.session().tick();
    Session::keepBusy(scene.game());
    state.ResumeTiming();
  }
  countItems(state, director->lastDrawList());
}
BENCHMARK(BM_RenderFrame)
    ->Arg(25)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

/// The floor of any software frame: one copy of the whole canvas (1024 x 640, 4 bytes a pixel).
void BM_FullCanvasMemcpy(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0xFF2A83B5u), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullCanvasMemcpy)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

/// Our backend against both bare loops on the very same frame, taking turns every iteration so
/// all see the same machine load. The world stands still: the same draw list every time.
void BM_SameSpritesOursVsBare(benchmark::State& state) {
  BusyRender scene(int(state.range(0)));
  if (!scene.ready()) return state.SkipWithError("no busy scene on the SDL backend");
  auto* director = tl::engine::Director::getInstance();
  director->render();
  BareSdl bare(director->lastDrawList(), false);
  BareSdl floor(director->lastDrawList(), true);
  if (!bare.ready() || !floor.ready()) return state.SkipWithError("no bare SDL renderer");
  bare.drawFrame();
  floor.drawFrame();
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  double ours = 0, plain = 0, cropped = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    director->render();
    auto t1 = Clock::now();
    bare.drawFrame();
    auto t2 = Clock::now();
    floor.drawFrame();
    auto t3 = Clock::now();
    ours += seconds(t1 - t0);
    plain += seconds(t2 - t1);
    cropped += seconds(t3 - t2);
    state.SetIterationTime(seconds(t1 - t0));
  }
  double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n * 1e3;
  state.counters["bare_ms"] = plain / n * 1e3;
  state.counters["bare_cropped_ms"] = cropped / n * 1e3;
  state.counters["ratio"] = plain > 0 ? ours / plain : 0;
  state.counters["ratio_cropped"] = cropped > 0 ? ours / cropped : 0;
  countItems(state, director->lastDrawList());
}
BENCHMARK(BM_SameSpritesOursVsBare)
    ->Arg(25)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // No display and no sound card needed.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (SDL_Init(0) != 0) {
    std::fprintf(stderr, "cannot start SDL: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_Quit();
  return 0;
}
