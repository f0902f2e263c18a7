// The one CRC-32 of the code base gives the standard check values, so any tool can verify a
// record's checksum line.
#include "engine/core/crc32.h"

#include <gtest/gtest.h>

#include <string>

namespace tl::engine {
namespace {

TEST(Crc32, GivesTheStandardCheckValues) {
  const struct {
    std::string bytes;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000u},
      {"a", 0xe8b7be43u},
      {"123456789", 0xcbf43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414fa339u},
      {std::string("\0\0\0\0", 4), 0x2144df1cu},
      {std::string(4, '\xff'), 0xffffffffu},
  };
  for (const auto& c : cases)
    EXPECT_EQ(crc32(c.bytes.data(), c.bytes.size()), c.crc) << "\"" << c.bytes << "\"";
}

}  // namespace
}  // namespace tl::engine
