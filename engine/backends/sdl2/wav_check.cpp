#include "engine/backends/sdl2/wav_check.h"

namespace tl::engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t u32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

uint16_t u16At(const std::vector<uint8_t>& b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

bool tagAt(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  return b[at] == uint8_t(tag[0]) && b[at + 1] == uint8_t(tag[1]) && b[at + 2] == uint8_t(tag[2]) &&
         b[at + 3] == uint8_t(tag[3]);
}

bool fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// The fmt chunk's body: at least the 16 bytes of the classic header.
bool checkFmt(const std::vector<uint8_t>& b, size_t at, uint32_t size, std::string* why) {
  if (size < 16) return fail(why, "fmt chunk too short");
  uint16_t format = u16At(b, at), channels = u16At(b, at + 2), align = u16At(b, at + 12),
           bits = u16At(b, at + 14);
  uint32_t rate = u32At(b, at + 4);
  if (format != kFormatPcm && format != kFormatFloat && format != kFormatExtensible)
    return fail(why, "unsupported sample format " + std::to_string(format));
  if (channels < 1 || channels > 8) return fail(why, std::to_string(channels) + " channels");
  if (rate < 8000 || rate > 192000) return fail(why, "sample rate " + std::to_string(rate));
  bool bitsOk =
      format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) return fail(why, std::to_string(bits) + " bits per sample");
  if (align != channels * bits / 8) return fail(why, "block align " + std::to_string(align));
  return true;
}

}  // namespace

bool checkWavHeader(const std::vector<uint8_t>& b, std::string* why) {
  if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE"))
    return fail(why, "not a RIFF/WAVE file");
  bool haveFmt = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    uint32_t size = u32At(b, at + 4);
    size_t body = at + 8;
    if (size > b.size() - body) {
      return fail(why, tagAt(b, at, "data") ? "data chunk runs past the end of the file"
                                            : "a chunk runs past the end of the file");
    }
    if (tagAt(b, at, "fmt ")) {
      if (!checkFmt(b, body, size, why)) return false;
      haveFmt = true;
    } else if (tagAt(b, at, "data")) {
      if (!haveFmt) return fail(why, "data chunk before the fmt chunk");
      return true;
    }
    at = body + size + (size & 1);  // chunks are padded to an even size
  }
  return fail(why, haveFmt ? "no data chunk" : "no fmt chunk");
}

}  // namespace tl::engine
