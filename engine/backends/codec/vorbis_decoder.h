// Ogg Vorbis decoding in our own code, the same on every platform: the desktop hands the samples
// to its mixer, the page to Web Audio, so no browser's codecs decide how the game sounds (and a
// sound decodes to exactly the length it was encoded with, which keeps the music's loop seamless).
//
// Implemented: Ogg Vorbis, any channel count and rate, whole files in memory (stb_vorbis).
// Missing: streaming, seeking, chained streams beyond the first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tl::engine {

struct DecodedSound {
  int channels = 0;
  int rate = 0;
  std::vector<int16_t> samples;  ///< interleaved, channels per frame
  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

/// Longest sound we decode; a stream that says it is longer is refused before decoding.
constexpr double kMaxDecodedSeconds = 600;

/// A Vorbis file decoded a piece at a time, so a page can decode a long sound between frames.
/// The file's bytes must outlive the stream.
class VorbisStream {
 public:
  VorbisStream();
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;
  /// Opens the file; false (and *why) when it is not Ogg Vorbis, unplayable or too long.
  bool open(const uint8_t* data, size_t size, std::string* why);
  /// Decodes up to maxFrames more frames; false once the stream has ended (or broke off).
  bool decodeMore(size_t maxFrames);
  /// The frames decoded so far (every one, once decodeMore returned false).
  const DecodedSound& sound() const { return sound_; }
  /// Hands the decoded sound over; false (and *why) when the stream gave no audio at all.
  bool take(DecodedSound* out, std::string* why);

 private:
  struct Handle;
  Handle* handle_ = nullptr;
  size_t declared_ = 0;
  size_t frames_ = 0;
  DecodedSound sound_;
};

/// True when the bytes start like an Ogg stream ("OggS").
bool looksLikeOgg(const uint8_t* data, size_t size);
/// Decodes a whole Ogg Vorbis file; false (and *why) when it is not one, is damaged, or too long.
bool decodeVorbis(const uint8_t* data, size_t size, DecodedSound* out, std::string* why);
/// A 16-bit PCM WAV file holding the decoded sound (for mixers that take files).
std::vector<uint8_t> wavFileOf(const DecodedSound& sound);

}  // namespace tl::engine
