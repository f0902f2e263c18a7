/*
 * Records the audio calls of an autoplayed session and mixes them offline to measure clipping,
 * peak level and how far effects stand above the music. The session is played in the test harness,
 * each call stamped with its tick; the mixer then replays the calls in that order against loaded
 * sounds, one sixtieth of a second at a time. Music and effect voices are summed in 16 bits,
 * optionally passed through the mix guard, and then counted. Voices and music point into the
 * caller's sound map, which must stay unchanged during the mix.
 */
#include "session_mix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/game_app.h"
#include "autoplay/autoplay.h"
#include "engine/backends/codec/vorbis_decoder.h"
#include "engine/backends/sdl2/mix_guard.h"
#include "harness.h"
#include "record/player_record.h"
#include "scenes/game/run_seed.h"
#include "scenes/game/scene_game.h"

namespace tl::test {

namespace {

constexpr int kOutRate = 44100;
// 735 output frames, an exact division, so ticks and samples do not drift apart.
constexpr int kFramesPerTick = kOutRate / 60;
constexpr int kChannels = 32;  // the backend's
constexpr int kMaxVolume = 128;

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// SDL's 16-bit mix: the source scaled by volume / 128 (truncated), added with saturation.
int16_t mixInto(int16_t dst, int16_t src, int volume, bool* clipped) {
  // Full volume adds 10000 to 30000 as 40000, which is held at 32767 and flagged. The flag is only
  // ever set here, so one flag can gather a whole frame's additions.
  const int sum = int(dst) + int(src) * volume / kMaxVolume;
  if (sum > 32767 || sum < -32768) *clipped = true;
  return int16_t(std::clamp(sum, -32768, 32767));
}

// A null sound marks the channel as free.
struct Voice {
  const Sound* sound = nullptr;
  size_t at = 0;
  int volume = 0;
};

// The music as the backend plays it: looped, paused and resumed by the game's calls, resampled
// to the output rate by linear interpolation.
struct Music {
  const Sound* sound = nullptr;
  bool loop = false, paused = false;
  double at = 0;
  int16_t next() {
    if (!sound || paused || sound->samples.empty()) return 0;
    const size_t n = sound->samples.size();
    if (!loop && at >= double(n)) return 0;
    // The position grows without being wrapped, and the remainder finds the sample; the neighbour
    // index wraps too, so a loop's last sample blends into its first.
    const size_t i = size_t(at) % n;
    const double frac = at - std::floor(at);
    const int16_t a = sound->samples[i], b = sound->samples[(i + 1) % n];
    // A 22050 Hz sound advances half a sample per output frame, so every other output value lies
    // midway between two samples.
    at += double(sound->rate) / kOutRate;
    return int16_t(std::lround(a + (b - a) * frac));
  }
};

void apply(const engine::AudioCall& c, const std::map<std::string, Sound>& sounds, Music* music,
           std::vector<Voice>* voices, float headroom) {
  auto found = sounds.find(c.path);
  const Sound* sound = found == sounds.end() ? nullptr : &found->second;
  // Starting music replaces the whole state, which also clears a pause; a path not in the map
  // leaves silence.
  if (c.op == "playMusic") {
    *music = Music{sound, c.loop, false, 0};
  } else if (c.op == "pauseMusic") {
    music->paused = true;
  } else if (c.op == "resumeMusic") {
    music->paused = false;
  } else if (c.op == "stopMusic") {
    *music = Music{};
  } else if (c.op == "playEffect" && sound) {
    // Like Mix_PlayChannel(-1): the first free channel, or nothing when all are busy.
    for (Voice& v : *voices) {
      if (v.sound) continue;
      // Headroom 0.5 and gain 0.5 give volume 32 of 128.
      v = Voice{sound, 0, int(kMaxVolume * headroom * std::clamp(c.gain, 0.0f, 1.0f))};
      break;
    }
  }
}

}  // namespace

std::vector<StampedCall> autoplaySession(long frames, long seed) {
  testing::Harness h([] { return new GameApp(); });
  // The record and shell state are globals, so they are set here to keep an earlier run from
  // leaking into this one.
  ResetPlayerRecordToStaticStart();
  g_sfx = true;
  g_heartCount = 30;
  shellRowIndex = 0;
  shellRowY = 0;
  setRunSeedOverride(seed);
  std::vector<StampedCall> calls;
  // Discards calls left from before the launch.
  engine::AudioEngine::getInstance().takeCalls();
  h.launch();
  Autoplay autoplay;
  autoplay.setEnabled(true);
  for (long f = 0; f < frames; ++f) {
    // Taken before the step, so launch calls are stamped 0 and those made in step f get f + 1.
    for (auto& c : engine::AudioEngine::getInstance().takeCalls()) calls.push_back({f, c});
    autoplay.beforeTick();
    h.step();
  }
  // Lifts the seed again so that later runs are not tied to it.
  setRunSeedOverride(std::nullopt);
  return calls;
}

// Returns false with the output untouched when the data is neither form it reads. Of a Vorbis file
// with several channels only the first is kept.
bool loadSound(const std::string& path, Sound* out) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (engine::looksLikeOgg(b.data(), b.size())) {
    engine::DecodedSound decoded;
    if (!engine::decodeVorbis(b.data(), b.size(), &decoded, nullptr)) return false;
    out->rate = decoded.rate;
    out->samples.resize(decoded.frames());
    for (size_t i = 0; i < out->samples.size(); ++i)
      out->samples[i] = decoded.samples[i * size_t(decoded.channels)];
    return true;
  }
  // The synthesiser writes a plain 44-byte header: 16-bit mono PCM.
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || b[22] != 1 || b[34] != 16)
    return false;
  out->rate = int(u32(b, 24));
  // The smaller of the declared length and the bytes present, so a file cut short is not read past
  // its end.
  const size_t bytes = std::min<size_t>(u32(b, 40), b.size() - 44);
  out->samples.resize(bytes / 2);
  for (size_t i = 0; i < out->samples.size(); ++i)
    out->samples[i] = int16_t(b[44 + 2 * i] | b[45 + 2 * i] << 8);
  return true;
}

// Calls must be in rising frame order, because a single index walks them and never goes back.
MixFigures mixSession(const std::vector<StampedCall>& calls,
                      const std::map<std::string, Sound>& sounds, const MixModel& model) {
  MixFigures figures;
  if (calls.empty()) return figures;
  // Two more seconds after the last call let its sound ring out.
  const long ticks = calls.back().frame + 120;
  const int musicVolume = int(kMaxVolume * model.headroom);
  Music music;
  std::vector<Voice> voices(kChannels);
  engine::MixGuard guard(kOutRate);
  size_t next = 0;
  int peak = 0;
  std::vector<int16_t> block(2 * kFramesPerTick);
  std::vector<bool> clippedAt(kFramesPerTick);
  std::vector<int> lastSecond(60, 0);  // clipped samples of each of the last 60 ticks
  // The music and the effects apart, as they enter the sum, 50 ms (three ticks) at a time.
  double musicEnergy = 0, effectsEnergy = 0;
  std::vector<double> gaps;
  for (long tick = 0; tick < ticks; ++tick) {
    for (; next < calls.size() && calls[next].frame <= tick; ++next)
      apply(calls[next].call, sounds, &music, &voices, model.headroom);
    for (int f = 0; f < kFramesPerTick; ++f) {
      bool clipped = false;
      const int16_t m = music.next();
      // Music goes in first, then voices in channel order. Saturation at each addition makes the
      // order matter: 30000 + 10000 - 10000 ends at 22767, not 30000.
      int16_t s = mixInto(0, m, musicVolume, &clipped);
      musicEnergy += std::pow(double(m) * musicVolume / kMaxVolume, 2);
      double effects = 0;
      for (Voice& v : voices) {
        if (!v.sound) continue;
        effects += double(v.sound->samples[v.at]) * v.volume / kMaxVolume;
        s = mixInto(s, v.sound->samples[v.at], v.volume, &clipped);
        // The channel is free again once its last sample has been mixed.
        if (++v.at >= v.sound->samples.size()) v = Voice{};
      }
      effectsEnergy += effects * effects;
      block[2 * size_t(f)] = block[2 * size_t(f) + 1] = s;
      clippedAt[size_t(f)] = clipped;
    }
    if (model.guard) guard.process(block.data(), size_t(kFramesPerTick), 2);
    int clipsThisTick = 0;
    for (int f = 0; f < kFramesPerTick; ++f) {
      const int out = std::abs(int(block[2 * size_t(f)]));
      peak = std::max(peak, out);
      // A frame counts once, whether the sum saturated before the guard or the output reached full
      // scale.
      clipsThisTick += clippedAt[size_t(f)] || out >= 32767;
    }
    figures.clippedSamples += clipsThisTick;
    // Overwrites the count from 60 ticks ago, so the sum below covers a sliding second.
    lastSecond[size_t(tick % 60)] = clipsThisTick;
    int second = 0;
    for (int c : lastSecond) second += c;
    figures.loudestSecondClips = std::max(figures.loudestSecondClips, second);
    if (tick % 3 == 2) {
      // A window counts when the effects in it are no quieter than 40 dB under full scale
      // (after the headroom), so it holds a sound rather than a tail fading out.
      const double frames = 3.0 * kFramesPerTick, full = 32768.0 * model.headroom;
      // The tiny addend keeps the logarithm finite: silence reads -120 dB.
      const double effectsDb = 10 * std::log10(effectsEnergy / frames / (full * full) + 1e-12);
      const double musicDb = 10 * std::log10(musicEnergy / frames / (full * full) + 1e-12);
      // Paused or absent music would sit at that floor and give a huge gap, so such windows are
      // left out. Effects at -20 and music at -32 give 12.
      if (effectsDb > -40 && musicDb > -60) gaps.push_back(effectsDb - musicDb);
      musicEnergy = effectsEnergy = 0;
    }
  }
  if (!gaps.empty()) {
    // Only the middle element needs its sorted place; of four gaps it is the third smallest.
    std::nth_element(gaps.begin(), gaps.begin() + long(gaps.size() / 2), gaps.end());
    figures.effectsOverMusicDb = gaps[gaps.size() / 2];
  }
  figures.effectWindows = long(gaps.size());
  figures.seconds = ticks / 60;
  // A peak of 16384 gives about -6 dB; zero has no logarithm and is reported as -120.
  figures.peakDbfs = peak > 0 ? 20 * std::log10(peak / 32768.0) : -120;
  return figures;
}

}  // namespace tl::test
