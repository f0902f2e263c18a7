// tl_synth <name> <out.wav>: renders one of the game's sounds from its recipe.
#include <cstdio>
#include <string>
#include <vector>

#include "recipes.h"
#include "wav_writer.h"

// Exits with 2 for wrong usage and 1 for an unknown sound or a failed write.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tl_synth <sound name> <out.wav>\n");
    return 2;
  }
  const std::string name = argv[1];
  std::vector<float> samples;
  int rate = tl::synth::kEffectRate;
  if (name == "bgm_bubble") {
    samples = tl::synth::renderMusicLoop();
    // The rate must match the renderer: the loop's 22050 Hz samples labelled 44100 would play
    // twice as fast and an octave high.
    rate = tl::synth::kMusicRate;
  } else if (!tl::synth::renderEffect(name, samples)) {
    std::fprintf(stderr, "tl_synth: no recipe for \"%s\"\n", name.c_str());
    return 1;
  }
  if (!tl::synth::writeWav(argv[2], samples, rate)) {
    std::fprintf(stderr, "tl_synth: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
