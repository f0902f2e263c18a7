/*
 * Gives each engine test a director, texture cache and audio engine in their reset state, and a
 * temporary asset folder of its own. SetUp resets these shared singletons before it fills the
 * folder with small PNG files and makes it the asset root; TearDown resets the director and the
 * cache again, then deletes the folder. tick and stage work on the same Director singleton, so a
 * test may mix them with direct calls to it.
 */
#include "engine_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "engine/core/crc32.h"

namespace tl::engine::test {

int Counted::alive = 0;

namespace {
// Most significant byte first, as PNG stores its numbers: 40 becomes 0, 0, 0, 40.
void put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out->push_back(uint8_t(v >> s));
}

// The length counts the data alone, while the checksum covers the four type letters as well.
void chunk(std::vector<uint8_t>* out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out->insert(out->end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}
}  // namespace

// Writes a header and an end chunk but no IDAT, so the file states its size and holds no pixels.
void writePng(const std::string& path, int width, int height) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put32(&ihdr, uint32_t(width));
  put32(&ihdr, uint32_t(height));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk(&png, "IHDR", ihdr);
  chunk(&png, "IEND", {});
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
}

void EngineTest::SetUp() {
  Director::getInstance()->reset();
  TextureCache::getInstance().clear();
  AudioEngine::getInstance().reset();
  log_.emplace();
  // mkdtemp replaces the X's in place, so it needs a writable string; assetDir_ is taken only
  // afterwards.
  std::string dir = (std::filesystem::temp_directory_path() / "tl-engine-XXXXXX").string();
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  assetDir_ = dir;
  setAssetRoot(assetDir_);
  writePng(assetDir_ + "/image/a.png", 40, 20);
  writePng(assetDir_ + "/image/b.png", 10, 30);
  writePng(assetDir_ + "/image/button.png", 100, 50);
  writePng(assetDir_ + "/image/button_push.png", 100, 50);
  writePng(assetDir_ + "/image/bar.png", 200, 10);
  Counted::alive = 0;
}

void EngineTest::TearDown() {
  Director::getInstance()->reset();
  TextureCache::getInstance().clear();
  log_.reset();
  // With an error code, remove_all reports a failure there instead of throwing out of TearDown.
  std::error_code ec;
  std::filesystem::remove_all(assetDir_, ec);
}

void EngineTest::tick(int n) {
  for (int i = 0; i < n; ++i) Director::getInstance()->tick();
}

// The scene is made and run on the first call only, so tests that run scenes of their own simply
// do not call this.
Scene* EngineTest::stage() {
  if (stage_ == nullptr) {
    stage_ = Scene::create();
    Director::getInstance()->runWithScene(stage_);
  }
  return stage_;
}

}  // namespace tl::engine::test
