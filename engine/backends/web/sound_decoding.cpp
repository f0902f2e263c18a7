// The page's sounds are decoded here for Web Audio (web_backend.js asks), by the decoder the
// desktop uses, rather than by the browser's codecs: every engine then plays the same samples
// (some drop samples at the end of a Vorbis stream, some have no Ogg at all), and the music's
// loop stays seamless.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/backends/codec/vorbis_decoder.h"
#include "engine/core/file_io.h"
#include "engine/core/log.h"

namespace {

// Larger than any sound the game ships; a bigger file is refused unread.
constexpr size_t kMaxSoundBytes = size_t(16) << 20;

tl::engine::DecodedSound gDecoded;
// The sound being decoded a piece at a time, and its file's bytes.
std::vector<uint8_t> gPieceBytes;
std::unique_ptr<tl::engine::VorbisStream> gPieces;
std::string gPiecePath;

bool readSound(const char* path, std::vector<uint8_t>* bytes) {
  if (tl::engine::systemFileIO().readFileUpTo(path, bytes, kMaxSoundBytes)) return true;
  tl::engine::logAt(tl::engine::LogLevel::Warn, "sound: cannot read %s", path);
  return false;
}

}  // namespace

extern "C" {

/// Opens the sound file at path to be decoded a piece at a time by tl_web_decode_more (a long
/// sound decoded whole would stall a frame); 0 and a log line when it cannot be read or opened.
EMSCRIPTEN_KEEPALIVE int tl_web_decode_open(const char* path) {
  gDecoded = {};
  gPieces = std::make_unique<tl::engine::VorbisStream>();
  gPiecePath = path;
  std::string why;
  if (!readSound(path, &gPieceBytes)) return 0;
  if (!gPieces->open(gPieceBytes.data(), gPieceBytes.size(), &why)) {
    tl::engine::logAt(tl::engine::LogLevel::Warn, "sound: cannot decode %s: %s", path, why.c_str());
    gPieces.reset();
    return 0;
  }
  return 1;
}

/// Decodes up to frames more of the opened sound: 1 while more is left; 0 once it is done, its
/// frame count then from tl_web_decoded_frames (0, and a log line, when it gave no audio).
EMSCRIPTEN_KEEPALIVE int tl_web_decode_more(int frames) {
  if (!gPieces) return 0;
  if (gPieces->decodeMore(size_t(frames > 0 ? frames : 1))) return 1;
  std::string why;
  if (!gPieces->take(&gDecoded, &why)) {
    tl::engine::logAt(tl::engine::LogLevel::Warn, "sound: cannot decode %s: %s", gPiecePath.c_str(),
                      why.c_str());
    gDecoded = {};
  }
  gPieces.reset();
  gPieceBytes = {};
  return 0;
}

/// The last decoded sound's frame count.
EMSCRIPTEN_KEEPALIVE int tl_web_decoded_frames() {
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
