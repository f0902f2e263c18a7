// Whole numbers as the save, the settings and the host record spell them: plain decimal digits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tl::engine {

/// 1 to maxDigits (at most 18) decimal digits and nothing else, no sign and no blanks, into
/// *out; false, *out unchanged, for anything else.
bool parseDigits(const char* text, size_t length, size_t maxDigits, int64_t* out);

}  // namespace tl::engine
