/*
 * Builds the number in a local variable, so *out is written only once every character has passed;
 * "042" gives 42.
 */
#include "engine/core/decimal.h"

namespace tl::engine {

bool parseDigits(const char* text, size_t length, size_t maxDigits, int64_t* out) {
  if (length < 1 || length > maxDigits) return false;
  int64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *out = value;
  return true;
}

}  // namespace tl::engine
