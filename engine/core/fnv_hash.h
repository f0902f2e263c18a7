// FNV-1a, 64 bits: the running hash of the draw list's values.
// Not a checksum of files (that is crc32): cheap, and enough to tell two runs apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace tl::engine {

struct Fnv1a {
  uint64_t h = 1469598103934665603ull;
  /// Adds n bytes.
  void bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  /// Adds a number's exact bits (a float or a double at full precision, -0 apart from 0).
  template <typename T>
  void value(T v) {
    bytes(&v, sizeof v);
  }
  /// Adds a text with its length, so "ab"+"c" and "a"+"bc" differ.
  void str(const std::string& s) {
    value(uint64_t(s.size()));
    bytes(s.data(), s.size());
  }
};

}  // namespace tl::engine
