// 16-bit PCM mono WAV output for the sound synthesizer.
#pragma once

#include <string>
#include <vector>

namespace tl::synth {

/// Writes samples (nominally -1..1, clipped) as a 16-bit mono PCM WAV; false if the file fails.
bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate);

}  // namespace tl::synth
