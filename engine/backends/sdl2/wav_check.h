// Checks a WAV file's header before the audio library reads it: a damaged header (0 channels,
// a data chunk past the end...) can crash the library, so such a file is never handed over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tl::engine {

/// True when bytes hold a RIFF/WAVE file with a sane PCM or float fmt chunk and a data chunk that
/// fits; otherwise false and *why says what is wrong.
bool checkWavHeader(const std::vector<uint8_t>& bytes, std::string* why);

}  // namespace tl::engine
