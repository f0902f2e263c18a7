// Colours: 8-bit RGB for node tints, float RGBA for particles.
#pragma once

#include <cstdint>

namespace tl::engine {

// Three 8-bit channels, opaque in the sense that no alpha is stored; the default is white, 255 in
// each.
struct Color3B {
  uint8_t r = 255, g = 255, b = 255;
  // Declared because the three-value constructor would otherwise suppress the default one.
  constexpr Color3B() = default;
  constexpr Color3B(uint8_t pr, uint8_t pg, uint8_t pb) : r(pr), g(pg), b(pb) {}
  constexpr bool operator==(Color3B o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(Color3B o) const { return !(*this == o); }
  static constexpr Color3B white() { return {255, 255, 255}; }
  static constexpr Color3B black() { return {0, 0, 0}; }
  static constexpr Color3B red() { return {255, 0, 0}; }
  static constexpr Color3B blue() { return {0, 0, 255}; }
  static constexpr Color3B magenta() { return {255, 0, 255}; }
  static constexpr Color3B orange() { return {255, 127, 0}; }
};

// Has no constructors, so it is filled with braces in the order r, g, b, a; values left out stay
// 255.
struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  constexpr bool operator==(Color4B o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Channels are plain floats, stored without clamping; the default 1, 1, 1, 1 is opaque white.
struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color4F() = default;
  constexpr Color4F(float pr, float pg, float pb, float pa) : r(pr), g(pg), b(pb), a(pa) {}
};

}  // namespace tl::engine
