// The page's sounds are decoded here, by the decoder the desktop uses, rather than by the
// browser's codecs: every engine then plays the same samples (some drop samples at the end of a
// Vorbis stream, some have no Ogg at all), and the music's loop stays seamless.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/backends/codec/vorbis_decoder.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace {

// Larger than any sound the game ships; a bigger file is refused unread.
constexpr size_t kMaxSoundBytes = size_t(16) << 20;

tl::engine::DecodedSound gDecoded;

}  // namespace

extern "C" {

/// Decodes the sound file at path (in the page's file system) and keeps its samples until the
/// next call; returns its frame count, or 0 and a log line when it cannot be read or decoded.
EMSCRIPTEN_KEEPALIVE int tl_web_decode_sound(const char* path) {
  gDecoded = {};
  std::vector<uint8_t> bytes;
  if (!tl::engine::systemFileIO().readFileUpTo(path, &bytes, kMaxSoundBytes)) {
    tl::engine::logAt(tl::engine::LogLevel::Warn, "sound: cannot read %s", path);
    return 0;
  }
  std::string why;
  if (!tl::engine::decodeVorbis(bytes.data(), bytes.size(), &gDecoded, &why)) {
    tl::engine::logAt(tl::engine::LogLevel::Warn, "sound: cannot decode %s: %s", path, why.c_str());
    gDecoded = {};
    return 0;
  }
  return int(gDecoded.frames());
}

/// The last decoded sound's interleaved 16-bit samples, its channels and its rate.
EMSCRIPTEN_KEEPALIVE const int16_t* tl_web_decoded_samples() {
  return gDecoded.samples.data();
}
EMSCRIPTEN_KEEPALIVE int tl_web_decoded_channels() {
  return gDecoded.channels;
}
EMSCRIPTEN_KEEPALIVE int tl_web_decoded_rate() {
  return gDecoded.rate;
}

/// Frees the last decoded sound once the page has copied it.
EMSCRIPTEN_KEEPALIVE void tl_web_decoded_free() {
  gDecoded = {};
}

}  // extern "C"
