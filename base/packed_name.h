// A DOS name (at most 12 bytes, none of them 0x00) as two integers that order
// as its bytes do: big-endian and 0x00-filled, so a name comes before every
// longer name that starts with it. Sorting and keeping a large directory's
// names this way costs a fraction of sorting and keeping the texts.
//   pack("A")      < pack("A.B")  < pack("B")
//   unpack(pack(N)) == N          for every N of 1 to 12 bytes without 0x00
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

struct PackedName {
  std::uint64_t high = 0;  // bytes 1-8
  std::uint64_t low = 0;   // bytes 9-12, in the upper half
  bool operator==(const PackedName&) const = default;
};

inline bool operator<(const PackedName& a, const PackedName& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// `name` is at most 12 bytes (kLongestDosName).
PackedName pack(std::string_view name);
std::string unpack(const PackedName& packed);

}  // namespace dl
