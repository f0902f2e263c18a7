#include "engine/backends/sdl2/wav_check.h"

namespace tl::engine {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// The tail every extensible sub-format GUID shares; its first two bytes are the format code.
constexpr uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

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

std::string tagText(const std::vector<uint8_t>& b, size_t at) {
  std::string t;
  for (size_t i = 0; i < 4; ++i) {
    const char c = char(b[at + i]);
    t += c >= 0x20 && c < 0x7f ? c : '?';
  }
  return t;
}

// The fmt chunk's body: the 16 bytes of the classic header, an empty extension (18), or the
// 40 bytes of the extensible form naming plain PCM or float. *align gets the frame size.
bool checkFmt(const std::vector<uint8_t>& b, size_t at, uint32_t size, uint16_t* align,
              std::string* why) {
  if (size < 16) return fail(why, "fmt chunk too short");
  uint16_t format = u16At(b, at), channels = u16At(b, at + 2), bits = u16At(b, at + 14);
  const uint32_t rate = u32At(b, at + 4), byteRate = u32At(b, at + 8);
  *align = u16At(b, at + 12);
  if (format == kFormatExtensible) {
    if (size != 40 || u16At(b, at + 16) != 22) return fail(why, "extensible fmt chunk malformed");
    const uint16_t validBits = u16At(b, at + 18);
    format = u16At(b, at + 24);
    for (size_t i = 0; i < sizeof kGuidTail; ++i)
      if (b[at + 26 + i] != kGuidTail[i]) return fail(why, "unknown extensible sub-format");
    if (format != kFormatPcm && format != kFormatFloat)
      return fail(why, "unsupported extensible sub-format " + std::to_string(format));
    if (validBits != 0 && validBits != bits) return fail(why, "valid bits differ from the size");
  } else if (size != 16 && !(size == 18 && u16At(b, at + 16) == 0)) {
    return fail(why, "fmt chunk of " + std::to_string(size) + " bytes");
  }
  if (format != kFormatPcm && format != kFormatFloat)
    return fail(why, "unsupported sample format " + std::to_string(format));
  if (channels < 1 || channels > 8) return fail(why, std::to_string(channels) + " channels");
  if (rate < 8000 || rate > 192000) return fail(why, "sample rate " + std::to_string(rate));
  bool bitsOk =
      format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) return fail(why, std::to_string(bits) + " bits per sample");
  if (*align != channels * bits / 8) return fail(why, "block align " + std::to_string(*align));
  if (byteRate != rate * *align) return fail(why, "byte rate " + std::to_string(byteRate));
  return true;
}

}  // namespace

// The audio library has more than one reader (effects and music read a file each their own
// way): later chunks override earlier ones in one, are ignored in the other. So only the one
// layout they all read alike passes: RIFF sized to the file, one fmt chunk, padding chunks at
// most, then one data chunk of whole frames that ends the file.
bool checkWavHeader(const std::vector<uint8_t>& b, std::string* why) {
  if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE"))
    return fail(why, "not a RIFF/WAVE file");
  if (uint64_t(u32At(b, 4)) + 8 != b.size())
    return fail(why, "the RIFF size does not match the file's");
  bool haveFmt = false;
  uint16_t align = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t size = u32At(b, at + 4);
    const size_t body = at + 8;
    if (size > b.size() - body) {
      return fail(why, tagAt(b, at, "data") ? "data chunk runs past the end of the file"
                                            : "a chunk runs past the end of the file");
    }
    if (tagAt(b, at, "fmt ")) {
      if (haveFmt) return fail(why, "a second fmt chunk");
      if (!checkFmt(b, body, size, &align, why)) return false;
      haveFmt = true;
    } else if (tagAt(b, at, "data")) {
      if (!haveFmt) return fail(why, "data chunk before the fmt chunk");
      if (size == 0) return fail(why, "empty data chunk");
      if (size % align != 0) return fail(why, "data chunk ends inside a sample frame");
      const size_t end = body + size + (size & 1);  // chunks are padded to an even size
      if (end != b.size() && body + size != b.size())
        return fail(why, "chunks after the data chunk");
      return true;
    } else if (tagAt(b, at, "JUNK") || tagAt(b, at, "PAD ") || tagAt(b, at, "pad ")) {
      if (size == 0 || size % 2 != 0) return fail(why, "padding chunk of odd or zero size");
    } else {
      return fail(why, "chunk \"" + tagText(b, at) + "\" before the data");
    }
    at = body + size;
  }
  return fail(why, haveFmt ? "no data chunk" : "no fmt chunk");
}

}  // namespace tl::engine
