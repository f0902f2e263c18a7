/*
 * Turns voice descriptions into samples: add() works out glide, phase, wave and envelope one
 * sample at a time and sums the result into the single float buffer that lowPass() and normalize()
 * later rework. Summing does not clip, so the buffer may pass 1.0 until normalize() scales it.
 * Filtering changes both level and peaks, so it belongs after the voices are in and before
 * normalize().
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace tl::synth {
namespace {

constexpr double kTau = 6.283185307179586;

constexpr double kPi = 3.141592653589793;

// Square, saw and triangle are summed from their harmonics below Nyquist: the naive shapes fold
// their upper partials back down into a harsh, out-of-tune fizz.
double bandLimitedPulse(double p, double duty, int harmonics) {
  double s = 0.0;
  for (int n = 1; n <= harmonics; ++n) {
    s += 4.0 / (n * kPi) * std::sin(n * kPi * duty) * std::cos(kTau * n * (p - duty / 2));
  }
  // Halved, a duty of 0.5 swings between about -0.5 and 0.5. The constant term is left out, so a
  // duty of 0.25 sits near 0.75 for a quarter of the cycle and near -0.25 for the rest, without a
  // DC offset.
  return s * 0.5;
}

double bandLimitedSaw(double p, int harmonics) {
  double s = 0.0;
  // Converges on 2p - 1, a ramp from -1 to 1 over one cycle.
  for (int n = 1; n <= harmonics; ++n) s -= std::sin(kTau * n * p) / n;
  return s * 2.0 / kPi;
}

double bandLimitedTriangle(double p, int harmonics) {
  double s = 0.0;
  double sign = 1.0;
  for (int n = 1; n <= harmonics; n += 2) {
    s += sign * std::cos(kTau * n * p) / (n * n);
    sign = -sign;
  }
  return s * 8.0 / (kPi * kPi);
}

double waveAt(Wave w, double phase, double duty, int harmonics, uint32_t& noiseState, double& held,
              double& lastPhase) {
  const double p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine:
      return std::sin(kTau * p);
    case Wave::Triangle:
      return bandLimitedTriangle(p, std::min(harmonics, 15));
    case Wave::Square:
      return bandLimitedPulse(p, duty, harmonics);
    case Wave::Saw:
      return bandLimitedSaw(p, harmonics);
    case Wave::Noise:
      // A value is drawn when the phase enters another cycle; lastPhase starts at -1, so the first
      // sample draws one too.
      if (std::floor(phase) != std::floor(lastPhase)) {
        noiseState = noiseState * 1664525u + 1013904223u;
        held = static_cast<double>(noiseState >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
      }
      lastPhase = phase;
      return held;
  }
  return 0.0;
}

}  // namespace

double midiHz(double note) {
  return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

Mixer::Mixer(int sampleRate, double seconds, bool wrap)
    : rate_(sampleRate), wrap_(wrap), buf_(static_cast<size_t>(seconds * sampleRate), 0.0f) {}

void Mixer::add(const Voice& v) {
  if (buf_.empty()) return;
  const long n = static_cast<long>(buf_.size());
  const long first = std::lround(v.start * rate_);
  const long count = static_cast<long>((v.length + v.release) * rate_);
  uint32_t noise = v.seed * 2654435761u + 12345u;
  double held = 0.0;
  double lastPhase = -1.0;
  double phase = 0.0;
  const double ratio = v.freqEnd / v.freqStart;
  for (long i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / rate_;
    const double along = std::min(t / v.length, 1.0);
    double f = v.freqStart * std::pow(ratio, along);
    if (v.vibratoSemitones != 0.0) {
      f *= std::pow(2.0, v.vibratoSemitones * std::sin(kTau * v.vibratoHz * t) / 12.0);
    }
    // Summing the momentary frequency, instead of using f * t, keeps the wave continuous through
    // glides and vibrato.
    phase += f / rate_;
    double env = 1.0;
    if (t < v.attack) env = t / v.attack;
    // The fade stops at length, so the release falls in a straight line from the level reached
    // there.
    if (v.decay > 0.0) env *= std::exp(-v.decay * std::min(t, v.length));
    if (t > v.length) env *= std::max(0.0, 1.0 - (t - v.length) / v.release);
    const double ceiling = v.maxHz > 0.0 ? std::min(v.maxHz, 0.45 * rate_) : 0.45 * rate_;
    // At 44100 Hz the default ceiling is 19845 Hz, so an 880 Hz tone gets 22 harmonics; low tones
    // stop at 48.
    const int harmonics = std::max(1, std::min(48, static_cast<int>(ceiling / f)));
    const double s =
        waveAt(v.wave, phase, v.duty, harmonics, noise, held, lastPhase) * env * v.gain;
    long at = first + i;
    if (wrap_) {
      at %= n;
    } else if (at >= n) {
      break;
    }
    if (at >= 0) buf_[static_cast<size_t>(at)] += static_cast<float>(s);
  }
}

void Mixer::lowPass(double cutoffHz, int poles) {
  for (int i = 1; i < poles; ++i) lowPass(cutoffHz, 1);
  if (buf_.empty()) return;
  const double a = 1.0 - std::exp(-kTau * cutoffHz / rate_);
  double y = 0.0;
  // Around a loop the filter state must carry from the end into the start: run it twice.
  const int passes = wrap_ ? 2 : 1;
  // The second pass must read the unfiltered input again, so the output goes to its own buffer.
  std::vector<float> out(buf_.size());
  for (int pass = 0; pass < passes; ++pass) {
    for (size_t i = 0; i < buf_.size(); ++i) {
      y += a * (buf_[i] - y);
      out[i] = static_cast<float>(y);
    }
  }
  buf_.swap(out);
}

void Mixer::normalize(double targetRms, double peakLimit) {
  if (buf_.empty()) return;
  const size_t window = static_cast<size_t>(rate_ / 20);
  double peak = 0.0;
  double sum = 0.0;
  double loudest = 0.0;
  for (size_t i = 0; i < buf_.size(); ++i) {
    peak = std::max(peak, static_cast<double>(std::fabs(buf_[i])));
    sum += static_cast<double>(buf_[i]) * buf_[i];
    // Sliding sum of squares: the sample that leaves the 50 ms window (2205 samples at 44100 Hz)
    // is taken out again.
    if (i >= window) sum -= static_cast<double>(buf_[i - window]) * buf_[i - window];
    loudest = std::max(loudest, sum);
  }
  const double rms = std::sqrt(loudest / static_cast<double>(std::min(window, buf_.size())));
  if (peak <= 0.0 || rms <= 0.0) return;
  // The smaller gain wins: at RMS 0.1 and peak 0.5, a 0.28 target asks for 2.8, but a 0.5 limit
  // holds it at 1.
  const double gain = std::min(targetRms / rms, peakLimit / peak);
  for (float& s : buf_) s = static_cast<float>(s * gain);
}

}  // namespace tl::synth
