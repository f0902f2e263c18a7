// Texture cache: reads each image once; the size comes from the PNG header.
#include "engine/core/texture_cache.h"

#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace tl::engine {

// The outputs are written only on success, so a caller's width and height stay untouched when this
// returns false.
bool readPngSize(const std::vector<uint8_t>& b, int* width, int* height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Signature, then the IHDR chunk: length (4), "IHDR", width (4), height (4).
  if (b.size() < 24) return false;
  for (int i = 0; i < 8; ++i) {
    if (b[i] != kSignature[i]) return false;
  }
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
  auto be32 = [&](size_t at) {
    return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) |
           uint32_t(b[at + 3]);
  };
  // PNG stores numbers high byte first: bytes 00 00 04 00 at offset 16 give a width of 1024.
  uint32_t w = be32(16), h = be32(20);
  // A side of 32768 still passes and 32769 does not, which also keeps both casts to int in range.
  if (w == 0 || h == 0 || w > 1u << 15 || h > 1u << 15) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

TextureCache& TextureCache::getInstance() {
  static TextureCache* cache = new TextureCache();
  return *cache;
}

const Texture* TextureCache::addImage(const std::string& path) {
  auto found = byPath_.find(path);
  if (found != byPath_.end()) return &found->second;
  if (missing_.count(path) > 0) return nullptr;
  std::vector<uint8_t> bytes;
  // Counts attempts, so a file that cannot be read adds one as well.
  ++fileReads_;
  Texture tex;
  if (!fileIO().readFile(assetPath(path), &bytes)) {
    log("texture: cannot read \"%s\"", path.c_str());
    missing_[path] = true;
    return nullptr;
  }
  if (!readPngSize(bytes, &tex.width, &tex.height)) {
    log("texture: \"%s\" is not a PNG image", path.c_str());
    missing_[path] = true;
    return nullptr;
  }
  // Ids start at 1, leaving 0 for "no texture"; byId() subtracts the 1 again.
  tex.id = uint32_t(byId_.size() + 1);
  tex.path = path;
  tex.bytes = std::move(bytes);
  Texture& stored = byPath_.emplace(path, std::move(tex)).first->second;
  // Pointers to unordered_map elements survive rehashing, so byId_ and sprites may hold them while
  // the map grows.
  byId_.push_back(&stored);
  return &stored;
}

bool TextureCache::contains(const std::string& path) const {
  return byPath_.count(path) > 0;
}

const Texture* TextureCache::byId(uint32_t id) const {
  if (id == 0 || id > byId_.size()) return nullptr;
  return byId_[id - 1];
}

// Destroys the textures: pointers from addImage() and byId() dangle afterwards, and ids begin at 1
// again.
void TextureCache::clear() {
  byId_.clear();
  byPath_.clear();
  missing_.clear();
  fileReads_ = 0;
}

}  // namespace tl::engine
