// The one 44-byte block through which FindFile returns its matches.
//
//   offset  width  content
//    0      21     search state, kept by the search between calls:
//                    0      drive letter (upper case)
//                    1-11   the pattern in 8+3 form, '?' for any character
//                    12-13  which directory snapshot the search walks (low byte first)
//                    14-17  index of the next candidate in that snapshot
//   21      1      attribute of the match (0x20, archive)
//   22      2      time stamp of the match; 0xFFFF once the search is over
//   24      2      date stamp of the match
//   26      4      size of the match
//   30      13     name "NAME.EXT" or "NAME", then a byte of code 0
//   43      1      never written by a search
#pragma once

#include <array>
#include <cstdint>

namespace dl {

struct SearchBlock {
  std::array<std::uint8_t, 44> bytes{};

  static constexpr int kEndMarkerOffset = 22;
  static constexpr int kNameOffset = 30;

  // The 16-bit word at offset 22, signed: -1 after the last match.
  std::int16_t end_word() const {
    return static_cast<std::int16_t>(bytes[kEndMarkerOffset] | (bytes[kEndMarkerOffset + 1] << 8));
  }
};

}  // namespace dl
