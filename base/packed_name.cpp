#include "base/packed_name.h"

#include <cassert>
#include <cstring>

#include "base/dos_name.h"

namespace dl {

PackedName pack(std::string_view name) {
  assert(name.size() <= kLongestDosName);
  unsigned char bytes[16] = {};
  std::memcpy(bytes, name.data(), name.size());
  PackedName packed;
  for (int i = 0; i < 8; ++i) {
    packed.high = packed.high << 8 | bytes[i];
    packed.low = packed.low << 8 | bytes[8 + i];
  }
  return packed;
}

std::string unpack(const PackedName& packed) {
  char bytes[kLongestDosName];
  std::size_t length = 0;
  for (; length < kLongestDosName; ++length) {
    std::uint64_t word = length < 8 ? packed.high : packed.low;
    auto byte = static_cast<char>(word >> (8 * (7 - length % 8)) & 0xFF);
    if (byte == 0) break;
    bytes[length] = byte;
  }
  return std::string(bytes, length);
}

}  // namespace dl
