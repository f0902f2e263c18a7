// Effects are short and distinct: pickups sparkle upward, hits thump, failures buzz low.
#include <functional>
#include <map>

#include "dsp.h"
#include "recipes.h"

namespace tl::synth {
namespace {

// Loudest 50 ms of every effect reaches the same level, so no effect jumps out; peaks stay at
// -6 dBFS or below so that effects over one another and over the music leave the mix room.
constexpr double kTargetRms = 0.28;
constexpr double kPeak = 0.5;

// Times are in seconds. Fields not set here keep the Voice defaults, so a note sounds for its
// length plus a 0.05 s release unless the recipe changes that.
Voice note(Wave w, double start, double length, double hz, double gain = 0.6) {
  Voice v;
  v.wave = w;
  v.start = start;
  v.length = length;
  v.freqStart = v.freqEnd = hz;
  v.gain = gain;
  return v;
}

Voice sweep(Wave w, double start, double length, double from, double to, double gain = 0.6) {
  Voice v = note(w, start, length, from, gain);
  v.freqEnd = to;
  return v;
}

// The first note rings until 0.07 s, 10 ms into the second, which hides the seam. The second ends
// at 0.06 + 0.22 + 0.05 = 0.33 s, just inside the 0.34 s the table gives it.
void coin(Mixer& m) {
  Voice a = note(Wave::Square, 0.0, 0.06, midiHz(83), 0.35);
  a.release = 0.01;
  m.add(a);
  Voice b = note(Wave::Square, 0.06, 0.22, midiHz(88), 0.35);
  b.decay = 9.0;
  b.release = 0.05;
  m.add(b);
  m.lowPass(7000);
}

void getcoin(Mixer& m) {
  const double notes[] = {84, 88, 91, 96, 100};
  for (int i = 0; i < 5; ++i) {
    // Notes start 70 ms apart but last 160 ms, so neighbours overlap into a chord-like ripple.
    Voice v = note(Wave::Square, i * 0.07, 0.16, midiHz(notes[i]), 0.3);
    v.decay = 10.0;
    v.duty = 0.25;
    m.add(v);
    // A sine an octave up (+12 semitones), 20 ms late, adds an echo-like glint to each note.
    Voice s = note(Wave::Sine, i * 0.07 + 0.02, 0.25, midiHz(notes[i] + 12), 0.25);
    s.decay = 12.0;
    m.add(s);
  }
  m.lowPass(8000);
}

// Both sines fall by the same two semitones, which keeps them a fifth apart all the way down. The
// triangle ends at 0.05 + 0.12 + 0.05 = 0.22 s, exactly the buffer length, so a longer one would
// be cut off.
void shell(Mixer& m) {
  Voice a = sweep(Wave::Sine, 0.0, 0.16, 1760, 1568, 0.6);
  a.decay = 18.0;
  a.attack = 0.002;
  m.add(a);
  Voice b = sweep(Wave::Sine, 0.0, 0.12, 2637, 2349, 0.3);
  b.decay = 24.0;
  b.attack = 0.002;
  m.add(b);
  Voice c = note(Wave::Triangle, 0.05, 0.12, 3136, 0.2);
  c.decay = 20.0;
  m.add(c);
}

void smallShrimp(Mixer& m) {
  Voice v = sweep(Wave::Triangle, 0.0, 0.28, 900, 260, 0.7);
  v.vibratoHz = 22;
  v.vibratoSemitones = 0.8;
  v.release = 0.04;
  m.add(v);
  // A quick upward chirp under the first 50 ms marks the onset, against the falling main sweep.
  Voice p = sweep(Wave::Sine, 0.0, 0.05, 300, 1200, 0.3);
  m.add(p);
}

void bigBlowfish(Mixer& m) {
  // Two octaves up on an exponential glide: halfway through, the pitch is 360 Hz, not the 450 Hz
  // of a straight line.
  Voice v = sweep(Wave::Triangle, 0.0, 0.34, 180, 720, 0.7);
  v.vibratoHz = 14;
  v.vibratoSemitones = 0.6;
  v.release = 0.06;
  v.maxHz = 4000;
  m.add(v);
  // The puff of air: noise held at a lower rate and filtered steeply, a breath, not a hiss.
  Voice puff = sweep(Wave::Noise, 0.0, 0.3, 1500, 4000, 0.3);
  puff.attack = 0.08;
  m.add(puff);
  m.lowPass(3500, 3);
}

void octopus(Mixer& m) {
  // For noise the sweep moves the hold rate, so the splat darkens as each random value is held
  // longer.
  Voice splat = sweep(Wave::Noise, 0.0, 0.35, 5000, 800, 0.7);
  splat.decay = 6.0;
  splat.attack = 0.003;
  m.add(splat);
  Voice gurgle = sweep(Wave::Sine, 0.02, 0.45, 320, 70, 0.6);
  gurgle.vibratoHz = 18;
  gurgle.vibratoSemitones = 2.0;
  gurgle.release = 0.08;
  m.add(gurgle);
  m.lowPass(2500);
}

void thud(Mixer& m) {
  Voice body = sweep(Wave::Sine, 0.0, 0.22, 130, 45, 1.0);
  body.attack = 0.002;
  body.decay = 12.0;
  m.add(body);
  // At 8000 Hz a noise value is held for five or six samples, which gives the click its edge
  // before the low-pass dulls it.
  Voice click = note(Wave::Noise, 0.0, 0.03, 8000, 0.5);
  click.attack = 0.001;
  click.release = 0.02;
  m.add(click);
  m.lowPass(1800);
}

void death(Mixer& m) {
  const double steps[][2] = {{67, 64}, {64, 61}, {61, 50}};
  for (int i = 0; i < 3; ++i) {
    const double len = i == 2 ? 0.55 : 0.22;
    // Each fall starts on the note where the last one ended. Steps are 0.26 s apart but sound for
    // 0.30 s, so they overlap by 40 ms; the long last one ends at 1.15 s of 1.2 s.
    Voice v = sweep(Wave::Square, i * 0.26, len, midiHz(steps[i][0]), midiHz(steps[i][1]), 0.4);
    v.duty = 0.35;
    v.vibratoHz = i == 2 ? 6 : 0;
    v.vibratoSemitones = i == 2 ? 0.5 : 0;
    v.release = 0.08;
    v.maxHz = 3000;  // a hollow square: the low harmonics carry the fall, the fizz is gone
    m.add(v);
  }
  m.lowPass(2200, 3);
}

void getitem(Mixer& m) {
  const double notes[] = {79, 83, 86, 91};
  for (int i = 0; i < 4; ++i) {
    Voice v = note(Wave::Triangle, i * 0.06, i == 3 ? 0.3 : 0.1, midiHz(notes[i]), 0.6);
    // Only the last note is long enough to need a fade; the short ones hold their level.
    v.decay = i == 3 ? 5.0 : 0.0;
    m.add(v);
    Voice s = note(Wave::Square, i * 0.06, 0.06, midiHz(notes[i] + 12), 0.12);
    s.duty = 0.2;
    m.add(s);
  }
}

void shieldBig(Mixer& m) {
  for (int i = 0; i < 3; ++i) {
    // Copies at 1.0, 1.006 and 1.012 times the pitch beat slowly against each other, which
    // thickens the sound. Scaling both ends of the sweep keeps that detuning constant.
    const double detune = 1.0 + 0.006 * i;
    Voice v = sweep(Wave::Saw, 0.0, 0.55, 260 * detune, 1040 * detune, 0.25);
    v.attack = 0.03;
    v.vibratoHz = 9;
    v.vibratoSemitones = 0.3;
    v.release = 0.12;
    m.add(v);
  }
  Voice shine = note(Wave::Sine, 0.35, 0.3, midiHz(96), 0.25);
  shine.decay = 6.0;
  m.add(shine);
  m.lowPass(3500);
}

void shieldSmall(Mixer& m) {
  for (int i = 0; i < 2; ++i) {
    // Each blip sounds for 0.14 s and the next starts at 0.17 s, so a 30 ms gap keeps the two
    // apart.
    Voice v = note(Wave::Square, i * 0.17, 0.11, i == 0 ? 880 : 660, 0.35);
    v.duty = 0.3;
    v.attack = 0.004;
    v.release = 0.03;
    v.maxHz = 4000;
    m.add(v);
  }
  m.lowPass(4000, 3);
}

void bubbleGun(Mixer& m) {
  Voice bloop = sweep(Wave::Sine, 0.0, 0.09, 260, 1300, 0.8);
  bloop.attack = 0.002;
  bloop.release = 0.03;
  m.add(bloop);
  for (int i = 0; i < 3; ++i) {
    // Each pop starts 35 ms after the one before and at a higher pitch: 900, 1150, then 1400 Hz.
    Voice pop = sweep(Wave::Sine, 0.09 + i * 0.035, 0.025, 900 + i * 250, 1800 + i * 300, 0.3);
    pop.release = 0.015;
    m.add(pop);
  }
}

void buttonClick(Mixer& m) {
  Voice tick = note(Wave::Sine, 0.0, 0.035, 1200, 0.8);
  tick.attack = 0.001;
  // Over the 35 ms hold this fades the tick to about 12 percent, so the release has little left to
  // cut.
  tick.decay = 60.0;
  tick.release = 0.01;
  m.add(tick);
  Voice snap = note(Wave::Noise, 0.0, 0.008, 12000, 0.35);
  snap.attack = 0.0005;
  snap.release = 0.006;
  m.add(snap);
}

void buttonFail(Mixer& m) {
  for (int i = 0; i < 2; ++i) {
    Voice v = note(Wave::Square, i * 0.14, 0.1, 150, 0.5);
    v.duty = 0.4;
    v.release = 0.02;
    m.add(v);
    // 156 Hz against 150 Hz beats six times a second at the fundamental and faster in the
    // harmonics, which makes the buzz rough.
    Voice w = note(Wave::Square, i * 0.14, 0.1, 156, 0.4);
    m.add(w);
  }
  m.lowPass(1500);
}

void start(Mixer& m) {
  const double notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double len = i == 3 ? 0.35 : 0.09;
    Voice v = note(Wave::Square, i * 0.1, len, midiHz(notes[i]), 0.3);
    v.duty = 0.25;
    v.decay = i == 3 ? 3.0 : 0.0;
    m.add(v);
    // The same tune an octave lower gives the thin pulse some body.
    Voice b = note(Wave::Triangle, i * 0.1, len, midiHz(notes[i] - 12), 0.4);
    m.add(b);
  }
  m.lowPass(6000);
}

void congratulations(Mixer& m) {
  // A short fanfare: up the major chord, a turn, and a held top note over a chord.
  const double tune[][3] = {{72, 0.0, 0.14}, {76, 0.15, 0.14}, {79, 0.3, 0.14},
                            {84, 0.45, 0.3}, {79, 0.78, 0.14}, {84, 0.93, 0.9}};
  // Each row holds MIDI note, start and length in seconds.
  for (const auto& t : tune) {
    Voice v = note(Wave::Square, t[1], t[2], midiHz(t[0]), 0.28);
    v.duty = 0.25;
    // Only the 0.9 s note wavers; at 0 Hz the vibrato sine stays at zero, so the depth set below
    // has no effect on the others.
    v.vibratoHz = t[2] > 0.5 ? 5.5 : 0.0;
    v.vibratoSemitones = 0.2;
    v.release = 0.1;
    m.add(v);
  }
  for (double n : {60.0, 64.0, 67.0}) {
    // Starts and holds together with the last tune note; its longer release ends at 2.13 s of 2.2
    // s.
    Voice c = note(Wave::Triangle, 0.93, 0.9, midiHz(n), 0.3);
    c.release = 0.3;
    m.add(c);
  }
  m.lowPass(6000);
}

struct Recipe {
  // Must cover the last voice with its release, because the mixer does not wrap here and drops
  // what runs past the end.
  double seconds;
  std::function<void(Mixer&)> draw;
};

const std::map<std::string, Recipe>& recipes() {
  static const std::map<std::string, Recipe> table = {
      {"coin", {0.34, coin}},
      {"getcoin", {0.7, getcoin}},
      {"shell", {0.22, shell}},
      {"small_shrimp", {0.36, smallShrimp}},
      {"big_blowfish", {0.45, bigBlowfish}},
      {"octopus", {0.6, octopus}},
      {"thud", {0.3, thud}},
      {"death", {1.2, death}},
      {"getitem", {0.55, getitem}},
      {"shield_big", {0.75, shieldBig}},
      {"shield_small", {0.34, shieldSmall}},
      {"bubble_gun", {0.24, bubbleGun}},
      {"button_click", {0.06, buttonClick}},
      {"button_fail", {0.32, buttonFail}},
      {"start", {0.8, start}},
      {"congratulations", {2.2, congratulations}},
  };
  return table;
}

}  // namespace

// An unknown name returns before out is touched.
bool renderEffect(const std::string& name, std::vector<float>& out) {
  const auto it = recipes().find(name);
  if (it == recipes().end()) return false;
  Mixer m(kEffectRate, it->second.seconds);
  it->second.draw(m);
  // Runs after the recipe and its filter, so the gains inside a recipe only set the balance
  // between its voices.
  m.normalize(kTargetRms, kPeak);
  out = m.samples();
  return true;
}

}  // namespace tl::synth
