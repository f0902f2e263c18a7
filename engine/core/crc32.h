// CRC-32 (IEEE 802.3, the zlib and PNG polynomial): the one checksum of the code base.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tl::engine {

/// CRC-32 of size bytes at data; crc32("123456789", 9) is 0xcbf43926.
uint32_t crc32(const void* data, size_t size);

}  // namespace tl::engine
