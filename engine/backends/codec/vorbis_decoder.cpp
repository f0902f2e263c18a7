/*
 * Turns an Ogg Vorbis file in memory into interleaved 16-bit samples and can wrap those as a WAV
 * file. A stream is opened once, decoded in as many pieces as the caller likes until decodeMore
 * returns false, and then emptied with take; decodeVorbis runs that whole sequence in one call.
 * Opening checks the format and the declared length before it sizes the sample buffer, and
 * decoding then fills that buffer in place. The count of decoded frames, not the declared length,
 * decides how much sound is handed over.
 */
#include "engine/backends/codec/vorbis_decoder.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The decoder is one header; its implementation is compiled here, as a system header (no
// warnings of ours apply to it).
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>

namespace tl::engine {

namespace {

// Writes the lowest byte first whatever the machine's own byte order: 44100 (0xAC44) in 4 bytes
// becomes 44 AC 00 00.
void putLe(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(uint8_t(value >> (8 * i)));
}

bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool looksLikeOgg(const uint8_t* data, size_t size) {
  return size >= 4 && data[0] == 'O' && data[1] == 'g' && data[2] == 'g' && data[3] == 'S';
}

struct VorbisStream::Handle {
  stb_vorbis* vorbis;
};

VorbisStream::VorbisStream() = default;

VorbisStream::~VorbisStream() {
  if (handle_) {
    stb_vorbis_close(handle_->vorbis);
    delete handle_;
  }
}

bool VorbisStream::open(const uint8_t* data, size_t size, std::string* why) {
  if (handle_) return fail(why, "already open");
  if (!looksLikeOgg(data, size)) return fail(why, "not an Ogg stream");
  // The decoder takes the length as an int, so a larger size would not survive the cast below.
  if (size > size_t(INT_MAX)) return fail(why, "too large");
  int error = 0;
  stb_vorbis* vorbis = stb_vorbis_open_memory(data, int(size), &error, nullptr);
  if (!vorbis) return fail(why, "not a Vorbis stream (error " + std::to_string(error) + ")");
  // The handle is stored before the format checks, so the destructor closes the decoder even when
  // the stream is refused. A refused stream keeps a declared length of 0, which makes decodeMore
  // return false at once.
  handle_ = new Handle{vorbis};
  const stb_vorbis_info info = stb_vorbis_get_info(vorbis);
  if (info.channels < 1 || info.channels > 8 || info.sample_rate < 1000 ||
      info.sample_rate > 192000)
    return fail(why, "unplayable format");
  // The length the last page declares; a damaged one is caught by decoding past it.
  const unsigned declared = stb_vorbis_stream_length_in_samples(vorbis);
  // At 44100 Hz the limit is 600 * 44100 = 26,460,000 frames, which also bounds the buffer
  // allocated below.
  const double maxFrames = kMaxDecodedSeconds * info.sample_rate;
  if (declared == 0 || declared > maxFrames) return fail(why, "no length or too long");
  declared_ = declared;
  sound_.channels = info.channels;
  sound_.rate = int(info.sample_rate);
  sound_.samples.resize(declared_ * size_t(info.channels));
  return true;
}

bool VorbisStream::decodeMore(size_t maxFrames) {
  if (!handle_ || declared_ == 0 || frames_ >= declared_) return false;
  const size_t channels = size_t(sound_.channels);
  // Comparing with the frames left, instead of adding first, keeps a maxFrames of SIZE_MAX from
  // overflowing the sum.
  const size_t until = maxFrames >= declared_ - frames_ ? declared_ : frames_ + maxFrames;
  while (frames_ < until) {
    // The last argument counts single samples across all channels, while the result counts frames.
    // The largest request, 600 * 192000 * 8 = 921,600,000, still fits an int.
    const int got = stb_vorbis_get_samples_short_interleaved(
        handle_->vorbis, sound_.channels, sound_.samples.data() + frames_ * channels,
        int((until - frames_) * channels));
    if (got <= 0) {
      // Lowering the declared length to what arrived makes this call and later ones return false;
      // take still hands over the part that was decoded.
      declared_ = frames_;  // broke off early: what came is what there is
      break;
    }
    frames_ += size_t(got);
  }
  return frames_ < declared_;
}

bool VorbisStream::take(DecodedSound* out, std::string* why) {
  if (frames_ == 0) return fail(why, "no audio in the stream");
  // Cuts off the unfilled tail of the buffer when decoding stopped before the declared length.
  sound_.samples.resize(frames_ * size_t(sound_.channels));
  *out = std::move(sound_);
  sound_ = {};
  return true;
}

bool decodeVorbis(const uint8_t* data, size_t size, DecodedSound* out, std::string* why) {
  VorbisStream stream;
  if (!stream.open(data, size, why)) return false;
  while (stream.decodeMore(SIZE_MAX)) {
  }
  return stream.take(out, why);
}

std::vector<uint8_t> wavFileOf(const DecodedSound& sound) {
  const uint32_t dataBytes = uint32_t(sound.samples.size() * sizeof(int16_t));
  const uint32_t blockAlign = uint32_t(sound.channels) * 2;
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
  // The RIFF size leaves out its own 8-byte chunk header, hence 44 - 8 = 36 plus the samples.
  putLe(&out, 36 + dataBytes, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
  putLe(&out, 16, 4);
  putLe(&out, 1, 2);  // PCM
  putLe(&out, uint32_t(sound.channels), 2);
  putLe(&out, uint32_t(sound.rate), 4);
  // Bytes per second: stereo at 44100 Hz has 4-byte frames, giving 176,400.
  putLe(&out, uint32_t(sound.rate) * blockAlign, 4);
  putLe(&out, blockAlign, 2);
  putLe(&out, 16, 2);
  for (char c : std::string("data")) out.push_back(uint8_t(c));
  putLe(&out, dataBytes, 4);
  for (int16_t s : sound.samples) putLe(&out, uint16_t(s), 2);
  return out;
}

}  // namespace tl::engine
