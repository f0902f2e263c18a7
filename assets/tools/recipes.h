// The sound recipes: every effect and the music loop, by file stem.
#pragma once

#include <string>
#include <vector>

namespace tl::synth {

constexpr int kEffectRate = 44100;
constexpr int kMusicRate = 22050;

/// Renders the effect named by its file stem ("coin", "thud", ...); false if there is none.
bool renderEffect(const std::string& name, std::vector<float>& out);

/// Renders the background music loop; its end joins its start without a click.
std::vector<float> renderMusicLoop();

}  // namespace tl::synth
