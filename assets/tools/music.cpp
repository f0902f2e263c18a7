// "bgm_bubble": a bright, gentle 12-bar tune in F major at 90 beats per minute, 32 s. Every note is
// mixed modulo the loop length, so the tails of the last bar ring into the first and the loop is
// seamless.
#include <cstdint>

#include "dsp.h"
#include "recipes.h"

namespace tl::synth {
namespace {

constexpr double kBeat = 60.0 / 90.0;
constexpr int kBars = 12;
constexpr double kBar = 4 * kBeat;
constexpr double kLoopSeconds = kBars * kBar;

struct Chord {
  int root;  // MIDI note of the bass root
  bool minor;
};

// F | Dm | Bb | C | F | Am | Bb | C | Dm | Bb | Gm | C
constexpr Chord kChords[kBars] = {{53, false}, {50, true},  {46, false}, {48, false},
                                  {53, false}, {45, true},  {46, false}, {48, false},
                                  {50, true},  {46, false}, {43, true},  {48, false}};

struct MelodyNote {
  int bar;
  double beat;
  double beats;
  int midi;
};

constexpr MelodyNote kMelody[] = {
    {0, 0, 1.5, 81},   {0, 1.5, 0.5, 79}, {0, 2, 1, 77},     {0, 3, 1, 72},      {1, 0, 1.5, 74},
    {1, 1.5, 0.5, 77}, {1, 2, 2, 81},     {2, 0, 1, 79},     {2, 1, 1, 77},      {2, 2, 1.5, 74},
    {2, 3.5, 0.5, 77}, {3, 0, 3, 79},     {4, 0, 1, 81},     {4, 1, 1, 84},      {4, 2, 1, 81},
    {4, 3, 1, 79},     {5, 0, 1.5, 81},   {5, 1.5, 0.5, 79}, {5, 2, 2, 76},      {6, 0, 1, 74},
    {6, 1, 1, 77},     {6, 2, 1, 79},     {6, 3, 1, 81},     {7, 0, 2, 79},      {7, 2, 2, 72},
    {8, 0, 1.5, 86},   {8, 1.5, 0.5, 84}, {8, 2, 2, 81},     {9, 0, 1, 77},      {9, 1, 1, 79},
    {9, 2, 1, 81},     {9, 3, 1, 77},     {10, 0, 1.5, 79},  {10, 1.5, 0.5, 81}, {10, 2, 1, 82},
    {10, 3, 1, 81},    {11, 0, 2, 79},    {11, 2, 1, 76},    {11, 3, 1, 72},
};

Voice tone(Wave w, double start, double length, int midi, double gain) {
  Voice v;
  v.wave = w;
  v.start = start;
  v.length = length;
  v.freqStart = v.freqEnd = midiHz(midi);
  v.gain = gain;
  return v;
}

// Pad, bass and arpeggio of one bar.
void addBar(Mixer& m, int bar) {
  const Chord c = kChords[bar];
  const double t0 = bar * kBar;
  const int third = c.minor ? 3 : 4;
  const int tones[3] = {c.root + 12, c.root + 12 + third, c.root + 19};

  // Pad: slow swell that overlaps into the next bar.
  for (int tn : tones) {
    Voice pad = tone(Wave::Triangle, t0, kBar, tn + 12, 0.055);
    pad.attack = 0.6;
    pad.release = 1.0;
    pad.vibratoHz = 0.3;
    pad.vibratoSemitones = 0.08;
    m.add(pad);
    Voice air = tone(Wave::Sine, t0, kBar, tn, 0.04);
    air.attack = 0.8;
    air.release = 1.0;
    m.add(air);
  }

  // Bass on beats 1 and 3.
  for (int b : {0, 2}) {
    Voice bass =
        tone(Wave::Triangle, t0 + b * kBeat, 1.4 * kBeat, c.root - 12 + (b == 2 ? 7 : 0), 0.18);
    bass.decay = 1.2;
    bass.release = 0.2;
    m.add(bass);
  }

  // Rippling arpeggio in eighths: a bell-like pluck (a narrow pulse, its harmonics kept below
  // 5 kHz) over the triangle's body, so the ripple sparkles without a hiss.
  const int arp[8] = {0, 1, 2, 3, 2, 1, 2, 1};
  const int arpTones[4] = {tones[0] + 12, tones[1] + 12, tones[2] + 12, tones[0] + 24};
  for (int i = 0; i < 8; ++i) {
    Voice pluck = tone(Wave::Triangle, t0 + i * kBeat / 2, 0.3, arpTones[arp[i]], 0.07);
    pluck.attack = 0.004;
    pluck.decay = 7.0;
    pluck.release = 0.15;
    m.add(pluck);
    Voice chime = tone(Wave::Square, t0 + i * kBeat / 2, 0.18, arpTones[arp[i]] + 12, 0.06);
    chime.duty = 0.25;
    chime.maxHz = 5000;
    chime.attack = 0.002;
    chime.decay = 12.0;
    chime.release = 0.1;
    m.add(chime);
  }

  // A soft shaker on the off-beats keeps the tune moving.
  for (int i = 0; i < 4; ++i) {
    Voice shaker;
    shaker.wave = Wave::Noise;
    shaker.start = t0 + (i + 0.5) * kBeat;
    shaker.length = 0.06;
    shaker.freqStart = shaker.freqEnd = 6000;
    shaker.attack = 0.003;
    shaker.release = 0.04;
    shaker.decay = 20.0;
    shaker.gain = 0.025;
    shaker.seed = uint32_t(bar * 4 + i + 1);
    m.add(shaker);
  }
}

void addMelody(Mixer& m) {
  for (const MelodyNote& n : kMelody) {
    // A soft saw lead (its harmonics kept below 4.5 kHz) sings clearer than a sine.
    Voice lead =
        tone(Wave::Saw, n.bar * kBar + n.beat * kBeat, n.beats * kBeat * 0.92, n.midi, 0.15);
    lead.maxHz = 4500;
    lead.attack = 0.02;
    lead.release = 0.25;
    lead.decay = 0.6;
    lead.vibratoHz = 5.0;
    lead.vibratoSemitones = 0.12;
    m.add(lead);
    Voice shimmer = tone(Wave::Triangle, n.bar * kBar + n.beat * kBeat, n.beats * kBeat * 0.5,
                         n.midi + 12, 0.07);
    shimmer.decay = 3.0;
    m.add(shimmer);
  }
}

// Bubbles: little upward chirps at fixed pseudo-random places.
void addBubbles(Mixer& m) {
  uint32_t state = 2024;
  for (int i = 0; i < 28; ++i) {
    state = state * 1664525u + 1013904223u;
    const double at = (state >> 8) % 100000 / 100000.0 * kLoopSeconds;
    state = state * 1664525u + 1013904223u;
    const double base = 700 + (state >> 8) % 900;
    Voice b;
    b.wave = Wave::Sine;
    b.start = at;
    b.length = 0.05;
    b.freqStart = base;
    b.freqEnd = base * 2.2;
    b.release = 0.03;
    b.gain = 0.05;
    m.add(b);
  }
}

}  // namespace

std::vector<float> renderMusicLoop() {
  Mixer m(kMusicRate, kLoopSeconds, /*wrap=*/true);
  for (int bar = 0; bar < kBars; ++bar) addBar(m, bar);
  addMelody(m);
  addBubbles(m);
  m.lowPass(7000);
  // Well under the effects so every pickup stands out over it.
  m.normalize(0.11, 0.7);
  return m.samples();
}

}  // namespace tl::synth
