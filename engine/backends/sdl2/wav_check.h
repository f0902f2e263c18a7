// Checks a WAV file's header before the audio library reads it: a damaged header (0 channels,
// a data chunk past the end...) can crash the library, so such a file is never handed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tl::engine {

/// True when bytes hold a RIFF/WAVE file laid out as every reader of the audio library reads it
/// alike: one sane PCM or float fmt chunk, then one data chunk of whole frames that ends the
/// file (only padding chunks besides); otherwise false and *why says what is wrong.
bool checkWavHeader(const std::vector<uint8_t>& bytes, std::string* why);

}  // namespace tl::engine
