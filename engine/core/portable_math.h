// Maths functions whose bits are the same on every target. The C libraries of our targets (glibc
// on x86-64 and arm64, musl in the page) each compute sin and cos their own way and may differ in
// the last bit; these use only + - * and floor, which IEEE 754 fixes exactly.
#pragma once

namespace tl::engine {

/// sin and cos of an angle in radians, to about one unit in the last place of a float.
void portableSinCos(float radians, float* sine, float* cosine);

}  // namespace tl::engine
