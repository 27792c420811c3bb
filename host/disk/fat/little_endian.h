// Whole numbers as a FAT volume stores them: little-endian, at a byte offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dl::host::fat {

inline std::uint32_t u16(const std::uint8_t* bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t u32(const std::uint8_t* bytes, std::size_t offset) {
  return u16(bytes, offset) | (u16(bytes, offset + 2) << 16);
}

}  // namespace dl::host::fat
