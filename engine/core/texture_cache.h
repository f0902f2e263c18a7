// Texture cache: each image file is read once per process; its pixel size comes from the PNG header.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/geometry.h"

namespace tl::engine {

struct Texture {
  uint32_t id = 0;   ///< stable for the life of the process; backends key their own copies on it
  std::string path;  ///< asset-relative path, as asked for
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;  ///< the file as read (PNG), for backends that decode it
  Size size() const { return {float(width), float(height)}; }
};

class TextureCache {
 public:
  static TextureCache& getInstance();
  /// Loads (once) and returns the texture, or nullptr when the file is missing or not a PNG
  /// (logged once per path; later calls return nullptr without reading again).
  const Texture* addImage(const std::string& path);
  /// Already loaded (successfully)?
  bool contains(const std::string& path) const;
  /// Number of file reads so far (tests check that a second build reads nothing).
  int fileReads() const { return fileReads_; }
  const Texture* byId(uint32_t id) const;
  /// Forgets everything (test isolation).
  void clear();

 private:
  std::unordered_map<std::string, Texture> byPath_;
  std::unordered_map<std::string, bool> missing_;
  std::vector<const Texture*> byId_;
  int fileReads_ = 0;
};

/// Reads width and height from a PNG file's header; false when it is not a PNG.
bool readPngSize(const std::vector<uint8_t>& bytes, int* width, int* height);

}  // namespace tl::engine
