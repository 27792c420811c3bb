/*
 * Packs a name into two integers by shifting its bytes in, first byte highest, and recovers the
 * length from the zero filling.
 */
#include "base/packed_name.h"

#include <bit>
#include <cassert>
#include <cstring>

#include "base/dos_name.h"

namespace dl {

PackedName pack(std::string_view name) {
  assert(name.size() <= kLongestDosName);
  unsigned char bytes[16] = {};
  // The zeroed rest of the buffer becomes the filling that unpack() measures.
  std::memcpy(bytes, name.data(), name.size());
  PackedName packed;
  for (int i = 0; i < 8; ++i) {
    packed.high = packed.high << 8 | bytes[i];
    packed.low = packed.low << 8 | bytes[8 + i];
  }
  return packed;
}

std::string unpack(const PackedName& packed) {
  char bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<char>(packed.high >> (8 * (7 - i)) & 0xFF);
    bytes[8 + i] = static_cast<char>(packed.low >> (8 * (7 - i)) & 0xFF);
  }
  // No byte of a name is 0x00: the length is where the 0x00 filling starts.
  const std::size_t length = packed.low != 0
                                 ? 16 - static_cast<std::size_t>(std::countr_zero(packed.low)) / 8
                                 : 8 - static_cast<std::size_t>(std::countr_zero(packed.high)) / 8;
  // "MODEM.DOC" leaves "C" atop low: 56 zero bits, 7 bytes, length 9. Division drops zero bits
  // belonging to the last character.
  return std::string(bytes, length);
}

}  // namespace dl
