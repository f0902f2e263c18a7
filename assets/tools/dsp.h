// Small synthesis toolkit shared by the effect and music recipes: voices mixed into a buffer.
#pragma once

#include <cstdint>
#include <vector>

namespace tl::synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One note or sweep. Frequencies glide exponentially from freqStart to freqEnd over `length`;
// Noise uses the frequency as its sample-and-hold rate, so it can sound pitched.
struct Voice {
  Wave wave = Wave::Sine;
  double start = 0.0;
  double length = 0.1;
  double freqStart = 440.0;
  double freqEnd = 440.0;
  double attack = 0.005;
  double release = 0.05;
  double decay = 0.0;  // exponential fade per second while the note holds
  double gain = 1.0;
  double vibratoHz = 0.0;
  double vibratoSemitones = 0.0;
  double duty = 0.5;
  uint32_t seed = 1;
  double maxHz = 0.0;  // square, saw and triangle keep only harmonics below this (0: up to Nyquist)
};

class Mixer {
 public:
  /// A silent buffer; with wrap, notes running past the end continue at the start (loops).
  Mixer(int sampleRate, double seconds, bool wrap = false);

  /// Mixes one voice in.
  void add(const Voice& v);
  /// Low-pass of `poles` one-pole stages over the whole buffer (each applied twice around the
  /// loop when wrapping); more poles cut the highs more steeply.
  void lowPass(double cutoffHz, int poles = 1);
  /// Scales so the loudest 50 ms reaches targetRms, never letting a peak pass peakLimit.
  void normalize(double targetRms, double peakLimit);

  /// The mixed samples.
  const std::vector<float>& samples() const { return buf_; }
  int sampleRate() const { return rate_; }

 private:
  int rate_;
  bool wrap_;
  std::vector<float> buf_;
};

/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double midiHz(double note);

}  // namespace tl::synth
